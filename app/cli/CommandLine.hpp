#pragma once

namespace tarnwick::cli {

// `tarnwick [list|focus|kill|open] ...`; returns the exit status.
int main(int argc, char** argv);

} // namespace tarnwick::cli
