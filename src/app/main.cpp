#include <unistd.h>

#include <ostream>

#include "app/cli.h"
#include "app/output_file.h"

#ifndef SANDBOX_SOURCE_DIR
#define SANDBOX_SOURCE_DIR ""
#endif

int main(int argc, char** argv) {
  // The program's own writers for the standard output and errors: a failed write is known with its
  // reason when it happens (std::cout only sets a flag).
  app::output_file out_file(1, ::isatty(1) == 1), err_file(2, true);
  app::output_streambuf out_buf(out_file), err_buf(err_file);
  std::ostream out(&out_buf), err(&err_buf);
  int rc = app::main_entry(argc, argv, SANDBOX_SOURCE_DIR, out, err);
  err.flush();
  return rc;
}
