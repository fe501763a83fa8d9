#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include <tinyxml.h>

#include "shell/xml_bounds.h"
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
    std::string why;
    EXPECT_FALSE(xml_load_file(&doc, path.c_str(), &why));
    EXPECT_NE(why, "");
  }
  // An absent file, or one that is not a regular file, has nothing to say.
  const std::string absent_files[] = {path + "-missing", "/dev/null", "/"};
  for (const std::string& absent : absent_files) {
    TiXmlDocument doc;
    std::string why = "unset";
    EXPECT_FALSE(xml_load_file(&doc, absent.c_str(), &why));
    EXPECT_EQ(why, "") << absent;
  }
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

std::string nested(int depth, const std::string& inside = "") {
  std::string s;
  for (int i = 0; i < depth; i++) s += "<g>";
  s += inside;
  for (int i = 0; i < depth; i++) s += "</g>";
  return s;
}

std::string with_attributes(int n) {
  std::string s = "<svg";
  for (int i = 0; i < n; i++) s += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  return s + "/>";
}

// How deep the parser's tree goes, and the most attributes of one element.
void measure(const TiXmlNode* node, int depth, int* deepest, int* attributes) {
  for (const TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling()) {
    if (const TiXmlElement* e = c->ToElement()) {
      *deepest = std::max(*deepest, depth + 1);
      int n = 0;
      for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) n++;
      *attributes = std::max(*attributes, n);
    }
    measure(c, depth + 1, deepest, attributes);
  }
}

const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST(XmlBounds, DepthAndAttributesUpToTheirLimits) {
  std::string many_empty;
  for (int i = 0; i < 5000; i++) many_empty += "<b/><c></c>";
  const struct {
    const char* what;
    std::string text;
    bool within;
  } cases[] = {
      {"deepest", nested(xml_max_depth), true},
      {"one deeper", nested(xml_max_depth + 1), false},
      {"deeper, never closed", nested(200000).substr(0, 600000), false},
      {"empty elements do not nest", "<a>" + many_empty + "</a>", true},
      {"most attributes", with_attributes(xml_max_attributes), true},
      {"one more", with_attributes(xml_max_attributes + 1), false},
  };
  for (auto& c : cases) EXPECT_EQ(xml_within_bounds(c.text.c_str()), c.within) << c.what;
}

// What only looks like elements is not counted: a valid level may carry it.
TEST(XmlBounds, MarkupThatHidesElementsIsNotCounted) {
  const std::string deep = nested(100);
  const std::string cases[] = {
      declaration + "<!-- " + deep + " --><svg/>",
      declaration + "<svg><![CDATA[" + deep + "]]></svg>",
      declaration + "<svg title=\"" + deep + "\" note='" + deep + "'/>",
      declaration + "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"x.dtd\"><svg/>",
      declaration + "<?xml-stylesheet href=\"a.css\"?><svg>&amp;&#65;&#x41;" + nested(30) + "</svg>",
      "\xEF\xBB\xBF<svg>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</svg>",
      "</stray><svg/>",
  };
  for (const std::string& text : cases) EXPECT_TRUE(xml_within_bounds(text.c_str())) << text;
}

// Text the parser would read differently from the scan is refused: each of these, read
// as the scan reads it, hides deep nesting that the parser would build.
TEST(XmlBounds, TextTheParserReadsOtherwiseIsRefused) {
  const std::string deep = nested(100);
  const std::string cases[] = {
      // The parser takes a lead byte and the next bytes as one character.
      declaration + "<svg>\xF0<x \"" + deep + "\"></svg>",
      declaration + "<svg>\xF0" + std::string(1, '\0') + deep + "</svg>",
      // It skips a character reference to the next ";".
      declaration + "<svg>&#x <a b=\"x; " + deep + "\"/></svg>",
      declaration + "<svg>&#x<!--x; " + deep + " --></svg>",
      // It reads a declaration's "version" value whole, ">" and all.
      "<?xml x=\"  version=\"a>\" <x y=\" > " + deep + " \"><svg/>",
      // Reading UTF-8, it takes a byte-order mark for white space.
      "\xEF\xBB\xBF<?xml \xEF\xBB\xBFversion=\"a>\" <x y=\" > " + deep + " \"><svg/>",
  };
  for (const std::string& text : cases) {
    EXPECT_FALSE(xml_within_bounds(text.c_str())) << text;
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    int deepest = 0, attributes = 0;
    measure(&doc, 0, &deepest, &attributes);
    EXPECT_GT(deepest, xml_max_depth) << "the parser does not go deep: " << text;
  }
  for (const char* unterminated : {"<svg><!-- never closed", "<svg a=\"never closed",
                                   "<svg a=b\"c\"/>", "<svg><g"})
    EXPECT_FALSE(xml_within_bounds(unterminated)) << unterminated;
}

// Elements and attributes in the parser's tree, counted as the scan counts them.
void count(const TiXmlNode* node, int depth, xml_shape* shape) {
  for (const TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling()) {
    if (const TiXmlElement* e = c->ToElement()) {
      shape->elements++;
      shape->deepest = std::max(shape->deepest, depth + 1);
      for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) shape->attributes++;
    }
    count(c, depth + 1, shape);
  }
}

std::string opened(int depth) {
  std::string s;
  for (int i = 0; i < depth; i++) s += "<g>";
  return s;
}

// Each construct in the form that could make the scan and the parser read it apart. What
// the scan takes, the parser reads to the same tree; what it refuses, the parser reads
// beyond the bounds (or not at all).
TEST(XmlBounds, EachConstructEndsWhereTheParserEndsIt) {
  const std::string hidden = opened(100);
  const struct {
    const char* what;
    std::string text;
    bool within;
  } cases[] = {
      // A comment's end is looked for only after its four opening characters.
      {"<!--> opens a comment", "<!--> <x a=\" --> " + hidden + " \" /> -->", false},
      {"<!---> opens a comment", "<!---> <x a=\" --> " + hidden + " \" /> -->", false},
      {"elements inside <!--> are not counted", "<svg><!--> <g/> --><!---> <g/> --></svg>", true},
      {"<!----> is closed", "<svg><!---->" + nested(31) + "</svg>", true},
      {"a comment the end cuts short", "<svg><!-- " + hidden, false},
      {"CDATA ends at the first ]]>", "<svg><![CDATA[]]]]><![CDATA[<g>]]>" + nested(31) + "</svg>",
       true},
      // The declaration's names are read in any case, the rest up to a space or ">".
      {"a declaration's version holds >", "<?XML VERSION='>'?><svg/>", true},
      {"a declaration ends at > inside quotes", "<?xml x=\"a>\" <svg/>", true},
      {"a declaration inside an element", "<svg><?xml-stylesheet href='<g>'?></svg>", true},
      {"other <? markup ends at the first >", "<svg><?pi a=\"<g>\" ?><g/></svg>", true},
      {"<!DOCTYPE ends at the first >", "<!DOCTYPE svg [<!ENTITY e \"x\">]><svg/>", true},
      {"<!, </, <> and < g are read to >", "<!a></><svg><!><>< g><1/></svg>", true},
      // An end tag is the open element's own name, then space and ">".
      {"an end tag with space", "<svg><g></g\n></svg >", true},
      {"an end tag of another element", "<svg><g></svg></g>", false},
      {"an end tag longer than the name", "<svg><g></gg></g></svg>", false},
      {"an element the end leaves open", "<svg><g></g>", false},
      // Quotes hide the other quote, references no markup.
      {"quotes within quotes", "<svg a='\"<g>' b=\"'<g>\"/>", true},
      {"an unquoted value ends at /", "<svg a=1/>", true},
      {"references in values and text", "<svg a=\"&#x3e;&#34;&quot;\">&lt;g&gt;&#60;g&#62;</svg>",
       true},
      {"text with > and ]]>", "<svg>a > b ]]> c</svg>", true},
      // The parser reads nothing after text outside the root.
      {"text after the root", "<svg/> text " + hidden, true},
      {"a byte-order mark, then the root", "\xEF\xBB\xBF<svg/>", true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    xml_shape scan;
    EXPECT_EQ(xml_within_bounds(c.text.c_str(), &scan), c.within);
    TiXmlDocument doc;
    doc.Parse(c.text.c_str());
    xml_shape tree;
    count(&doc, 0, &tree);
    if (c.within) {
      EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
      EXPECT_EQ(tree.deepest, scan.deepest);
      EXPECT_EQ(tree.elements, scan.elements);
      EXPECT_EQ(tree.attributes, scan.attributes);
    } else {
      EXPECT_TRUE(doc.Error() || tree.deepest > xml_max_depth) << "a tree the game could read";
    }
  }
}

// Whatever the scan lets through, the parser builds within the bounds: a table of hostile
// texts, each measured in the parser's own tree.
TEST(XmlBounds, WhatPassesTheScanParsesWithinTheBounds) {
  const std::string deep = nested(60);
  const std::string cases[] = {
      deep, "<a " + deep + ">", "<a b=" + deep + ">", "<?xml " + deep + "?><a/>",
      "<?xml version='" + deep + "'?><a/>", "<!" + deep, "<![CDATA[" + deep,
      "<a>&" + deep + "</a>", "<a>&#" + deep + ";</a>", "<a>]]>" + deep + "</a>",
      "<a></a>" + deep, "<a/><b>" + nested(31) + "</b>", with_attributes(300),
      declaration + "<svg>\xC3" + deep + "</svg>", "<a>\xE2\x82" + deep + "</a>",
  };
  for (const std::string& text : cases) {
    if (!xml_within_bounds(text.c_str())) continue;
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    int deepest = 0, attributes = 0;
    measure(&doc, 0, &deepest, &attributes);
    EXPECT_LE(deepest, xml_max_depth) << text;
    EXPECT_LE(attributes, xml_max_attributes) << text;
  }
}

// The scan names the rule it stopped on and the byte where it stopped: the construct it
// refused, or the start of the one that the end cuts short.
TEST(XmlBounds, RefusalsSayWhichRuleAndWhere) {
  const struct {
    std::string text;
    xml_stop stop;
    size_t at;
  } cases[] = {
      {"<a>" + opened(xml_max_depth), XML_TOO_DEEP, 3 + 3 * (xml_max_depth - 1)},
      {with_attributes(xml_max_attributes + 1), XML_TOO_WIDE,
       with_attributes(xml_max_attributes + 1).find(" a256=") + 1},
      // Ill-formed UTF-8 wherever it stands: cut short, a stray continuation byte, an
      // overlong form, a surrogate, past U+10FFFF.
      {"<a>\xE2\x82</a>", XML_BAD_UTF8, 3},
      {"<a b='\xC3\xA9\xA9'/>", XML_BAD_UTF8, 8},
      {"<a>\xC0\xBC</a>", XML_BAD_UTF8, 3},
      {"<a>\xE0\x80\xBC</a>", XML_BAD_UTF8, 3},
      {"<a>\xED\xA0\x80</a>", XML_BAD_UTF8, 3},
      {"<a>\xF4\x90\x80\x80</a>", XML_BAD_UTF8, 3},
      {"\xF8<a/>", XML_BAD_UTF8, 0},
      {"<a>\xEF\xBF\xBE</a>", XML_INNER_MARK, 3},
      {"<a b='&#x;'/>", XML_BAD_REFERENCE, 6},
      {"<a b=\"1\" / >", XML_BAD_TAG, 9},
      {"<a b=c\"d\"/>", XML_BAD_TAG, 6},
      // Where the cause lies before the stop: the name with no "=", the quote left open.
      {"<a b  c=\"1\"/>", XML_BAD_TAG, 3},
      {"<a b=\"1 c=\"2\"/>", XML_BAD_TAG, 5},
      {"<?xml version ?><a/>", XML_BAD_DECLARATION, 6},
      {"<a><b></a>", XML_BAD_END_TAG, 6},
      {"<a>\n<!-- ", XML_OPEN_COMMENT, 4},
      {"<a><![CDATA[ ]]", XML_OPEN_CDATA, 3},
      {"<a><!x", XML_OPEN_MARKUP, 3},
      {"<a><b c='1", XML_OPEN_TAG, 3},
      {"<a><b></b", XML_OPEN_TAG, 6},
      {"<a>\n <b>text", XML_OPEN_ELEMENT, 5},
      // What the scan takes: read to the end, or up to text outside every element.
      {"<a/>\n", XML_AT_END, 5},
      {"<a/> text <b/>", XML_AT_TEXT, 5},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    xml_shape shape;
    EXPECT_EQ(xml_within_bounds(c.text.c_str(), &shape), c.stop <= XML_AT_TEXT);
    EXPECT_EQ(shape.stop, c.stop);
    EXPECT_EQ(shape.at, c.at);
  }
  xml_shape shape;
  xml_within_bounds("<a>\n  <b>\n\xC3\xA9\xC3\xA9</c>", &shape);
  EXPECT_EQ(shape.open_element, 6u);
  // A column counts characters: a multi-byte one and a tab one each, the byte-order mark
  // at the start none.
  const struct {
    std::string text;
    size_t at;
    int line, column;
  } places[] = {
      {"<a>\n  <b>\n\xC3\xA9\xC3\xA9</c>", shape.at, 3, 3},
      {"<a>\n\t\t<b>", 6, 2, 3},
      {"\xEF\xBB\xBF<a b>", 6, 1, 4},
      {"\xEF\xBB\xBF<a b>", 3, 1, 1},
  };
  for (auto& p : places) {
    int line, column;
    xml_line_column(p.text.c_str(), p.at, &line, &column);
    EXPECT_EQ(line, p.line) << p.text;
    EXPECT_EQ(column, p.column) << p.text;
  }
}

// A file under /proc says it has no size, yet its text is read; text that is not markup
// where the parser looks for it is named, byte and place.
TEST_F(XmlFile, AFileUnderProcIsReadForWhatItHolds) {
  unlink(path.c_str());
  ASSERT_EQ(symlink("/proc/self/status", path.c_str()), 0);
  TiXmlDocument doc;
  std::string why;
  EXPECT_FALSE(xml_load_file(&doc, path.c_str(), &why));
  EXPECT_EQ(why, "it does not start with markup: its first byte after any white space is 0x4E "
                 "(line 1, column 1)") << "its first line is \"Name: ...\"";
}

// The size bound counts the bytes of the file.
TEST_F(XmlFile, FilesAboveTheSizeBoundAreRefused) {
  std::string within = "<a>" + std::string(xml_max_bytes - 7, ' ') + "</a>";
  ASSERT_EQ(within.size(), xml_max_bytes);
  write(within);
  TiXmlDocument fits;
  EXPECT_TRUE(xml_load_file(&fits, path.c_str()));
  write(within + " ");
  TiXmlDocument over;
  std::string why;
  EXPECT_FALSE(xml_load_file(&over, path.c_str(), &why));
  EXPECT_EQ(why, "it holds 2097153 bytes, over 2097152");
}

}  // namespace
