/*
 * Passes the command line to app::Main and exits with its result.
 */
#include <iostream>

#include "app/Cli.h"

// Arguments start at index 1; argv[0] is kept.
int main(int argc, char** argv) { return app::Main(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr); }
