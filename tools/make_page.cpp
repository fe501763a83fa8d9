// Turns a readable page source into a 960-byte text-screen page.
//
// The source holds up to 24 lines of up to 40 characters; shorter lines and missing
// lines are blank. Text between '{' and '}' is written in inverse video.
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: make_page SOURCE.txt OUT.obj\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    fprintf(stderr, "make_page: cannot read %s\n", argv[1]);
    return 1;
  }
  unsigned char page[960];
  memset(page, 0x20, sizeof page);
  std::string line;
  int row = 0;
  while (std::getline(in, line)) {
    if (row == 24) {
      fprintf(stderr, "make_page: %s has more than 24 rows\n", argv[1]);
      return 1;
    }
    bool inverse = false;
    int col = 0;
    for (char ch : line) {
      if (ch == '{' || ch == '}') {
        inverse = ch == '{';
        continue;
      }
      if ((unsigned char)ch < 0x20 || (unsigned char)ch > 0x7E || col == 40) {
        fprintf(stderr, "make_page: %s row %d: bad character or longer than 40\n", argv[1],
                row + 1);
        return 1;
      }
      page[row * 40 + col++] = (unsigned char)(inverse ? (ch | 0x80) : ch);
    }
    row++;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write((const char*)page, sizeof page);
  return out ? 0 : 1;
}
