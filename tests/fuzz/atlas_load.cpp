// The atlas dictionary: any bytes read as the dictionary, and each page it lists looked
// up in the resource folder as the loader does. The loader itself would go on to decode
// and upload the pages (the image target covers decoding), and it ends on the file
// screen where the reader reports a failure.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "fuzz/support/fuzz_file.h"
#include "texture/atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz_file("atlasDictionary.xml", data, size);
  std::vector<atlas_page> pages;
  if (!atlas_read_dictionary(path.c_str(), &pages)) return 0;
  for (const atlas_page& page : pages) {
    char page_path[512];
    internalPathLiteral(page_path, page.filename.c_str());
  }
  return 0;
}
