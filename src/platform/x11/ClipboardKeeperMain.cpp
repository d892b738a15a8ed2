/*
 * Runs the keeper as a program, with run()'s result as exit code.
 */
#include "ClipboardKeeper.h"

int main(int argc, char* argv[]) {
    return ClipboardKeeper::run(argc, argv);
}
