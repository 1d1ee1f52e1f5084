/*
 * Hands arguments, source folder and standard streams to app::main_entry.
 */
#include <iostream>

#include "app/cli.h"

#ifndef SANDBOX_SOURCE_DIR
#define SANDBOX_SOURCE_DIR ""
#endif

int main(int argc, char** argv) {
  return app::main_entry(argc, argv, SANDBOX_SOURCE_DIR, std::cout, std::cerr);
}
