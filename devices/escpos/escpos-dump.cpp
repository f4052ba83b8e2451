// escpos-dump [FILE]: prints what an ESC/POS byte stream puts on paper, one
// line per printed line (see EscPosDump.h for the notation). Reads standard
// input without a file.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "EscPosDump.h"

int main(int argc, char** argv) {
  std::stringstream data;
  if (argc > 1) {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "escpos-dump: cannot open %s\n", argv[1]);
      return 1;
    }
    data << in.rdbuf();
  } else {
    data << std::cin.rdbuf();
  }
  for (const auto& line : DecodeEscPos(data.str())) std::cout << line << '\n';
  return 0;
}
