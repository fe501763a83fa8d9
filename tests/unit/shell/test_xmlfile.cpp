#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <string>

#include <tinyxml.h>

#include "shell/xmlfile.h"

namespace {

class XmlFile : public ::testing::Test {
 protected:
  std::string path;
  void SetUp() override {
    path = ::testing::TempDir() + "vell-xml-XXXXXX";
    int fd = mkstemp(&path[0]);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  void TearDown() override { unlink(path.c_str()); }
  void write(const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  static std::string printed(const TiXmlDocument& doc) {
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.Str();
  }
};

// Whatever the library's own loader reads, this reads to the same tree.
TEST_F(XmlFile, ReadsWhatTheLibraryLoaderReads) {
  const std::string cases[] = {
      "<?xml version=\"1.0\"?>\n<a x=\"1\"><b>text</b></a>\n",
      "<a>\r\nline\rnext\r\n</a>\r\n",
      "<a v=\"one\rtwo\"/>",
      "\xEF\xBB\xBF<a>\xC3\xA9</a>",
      "<a><!-- note --><b/></a>",
      std::string("<a/>\0<b/>", 9),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    write(text);
    TiXmlDocument theirs(path.c_str()), ours;
    ASSERT_TRUE(theirs.LoadFile());
    ASSERT_TRUE(xml_load_file(&ours, path.c_str()));
    EXPECT_EQ(printed(ours), printed(theirs));
  }
}

TEST_F(XmlFile, UnreadableOrMalformedFilesFail) {
  const std::string bad[] = {
      "", "not xml at all", "<a><b></a>", "<a x=\"1>",
      // UTF-8 sequences cut short by the end of the text (a declaration or a byte-order
      // mark makes the parser read UTF-8).
      "<?xml version=\"1.0\"?><a b=\"\xE4\n", "<?xml version=\"1.0\"?><a b=\"\xF0",
      "<?xml version=\"1.0\"?><a>\xE4\n", "\xEF\xBB\xBF<a b='\xF0\n",
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    write(text);
    TiXmlDocument doc;
    EXPECT_FALSE(xml_load_file(&doc, path.c_str()));
  }
  TiXmlDocument doc;
  EXPECT_FALSE(xml_load_file(&doc, (path + "-missing").c_str()));
}

// Why the file is not handed to the library's loader: after a cut sequence the parser
// goes on past the zero that ends the text, here up to three bytes and into whatever
// follows (in the loader's buffer, memory beyond its end).
TEST(XmlParser, ReadsPastTheEndOfACutSequence) {
  std::string text = "<?xml version=\"1.0\"?><a b=\"\xF0";  // a four-byte lead
  text += std::string(3, '\0');  // the zero that ends the text and two more: all stepped over
  text += "Q\" c=\"past the end\"/>";
  TiXmlDocument doc;
  doc.Parse(text.c_str());
  ASSERT_FALSE(doc.Error());
  ASSERT_NE(doc.FirstChildElement("a"), nullptr);
  EXPECT_STREQ(doc.FirstChildElement("a")->Attribute("c"), "past the end");
}

}  // namespace
