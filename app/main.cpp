/*
 * Hands the arguments to the command line and returns its status.
 */
#include "app/cli/CommandLine.hpp"

int main(int argc, char** argv) {
    return tarnwick::cli::main(argc, argv);
}
