#!/bin/sh
# A stand-in for nodemon: runs the command it is given, and again whenever that ends, until it
# is stopped itself. Its name is what the watcher table knows it by.
while :; do
    "$@"
    sleep 0.1
done
