/*
 * Runs the tool on the words after the program name, if there is one.
 */
#include "cli/ToolRun.h"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  return quorrel::runTool(std::move(words), quorrel::ToolEnvironment::forThisProcess());
}
