// The program in a browser page, which only plays ("play [LEVEL]", as the
// page passes it): without the other commands, and the command line's parser,
// the page has less code to download.
#include <exception>
#include <iostream>

#include "app/Commands.h"

int main(int argc, char** argv) {
  app::PlayOptions play;
  if (argc > 2) play.level = argv[2];
  try {
    return app::PlayInWindow(play, std::cout, std::cerr);
  } catch (const std::exception& error) {
    std::cerr << "duoscope: internal error: " << error.what() << '\n';
  }
  return app::kInternalErrorStatus;
}
