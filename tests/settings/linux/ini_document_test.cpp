#include "settings/linux/ini_document.h"

#include <gtest/gtest.h>

namespace quorbel {
namespace {

TEST(IniDocument, ReadsSectionsAndKeysWithoutRegardToCase) {
  const IniDocument document = IniDocument::Parse(
      "; written by hand\n"
      "[font]\r\n"
      "  NAME = Noto Sans Mono  \r\n"
      "size=12\n"
      "[Window]\n"
      "Left=-4\n"
      "[FONT]\n"
      "Name=second section is ignored\n"
      "Size\n"
      "=novalue\n");
  EXPECT_EQ(document.Get("Font", "Name"), "Noto Sans Mono");
  EXPECT_EQ(document.Get("FONT", "size"), "12");
  EXPECT_EQ(document.Get("window", "left"), "-4");
  EXPECT_EQ(document.Get("Window", "Top"), std::nullopt);
  EXPECT_EQ(document.Get("SetUp", "ScanFixed"), std::nullopt);
}

TEST(IniDocument, KeysBeforeAnySectionBelongToNone) {
  const IniDocument document = IniDocument::Parse("Name=x\n[Font]\nSize=3\n");
  EXPECT_EQ(document.Get("Font", "Name"), std::nullopt);
  EXPECT_EQ(document.Get("Font", "Size"), "3");
}

TEST(IniDocument, UpdatesInPlaceAndKeepsEverythingElse) {
  IniDocument document = IniDocument::Parse(
      "; my settings\n"
      "[Other]\n"
      "Keep=me\n"
      "\n"
      "[font]\n"
      "name=Old\n"
      "Extra=1\n"
      "\n"
      "[Window]\n"
      "Left=3\n");
  document.Set("Font", "Name", "New");
  document.Set("Font", "Size", "11");       // added at the end of its section
  document.Set("SetUp", "ScanFixed", "1");  // a new section at the end
  document.Set("Window", "Left", "0");
  EXPECT_EQ(document.Serialize(),
            "; my settings\n"
            "[Other]\n"
            "Keep=me\n"
            "\n"
            "[font]\n"
            "Name=New\n"
            "Extra=1\n"
            "Size=11\n"
            "\n"
            "[Window]\n"
            "Left=0\n"
            "[SetUp]\n"
            "ScanFixed=1\n");
}

// Lines a person wrote keep the ends they were written with; the program's
// own new lines take the file's first line's end, CR LF in a new file.
TEST(IniDocument, LinesKeepTheirEnds) {
  const struct {
    const char* name;
    const char* text;
    const char* serialized;  // after setting Window Width (a new key) and Font Size (an update)
  } cases[] = {
      {"new file", "", "[Window]\r\nWidth=450\r\n[Font]\r\nSize=10\r\n"},
      {"lf", "[Alert]\nUsedPercent=90\n; mine\n[Font]\nSize=9\n",
       "[Alert]\nUsedPercent=90\n; mine\n[Font]\nSize=10\n[Window]\nWidth=450\n"},
      {"crlf", "[Alert]\r\nUsedPercent=90\r\n[Font]\r\nSize=9\r\n",
       "[Alert]\r\nUsedPercent=90\r\n[Font]\r\nSize=10\r\n[Window]\r\nWidth=450\r\n"},
      // The last line stays the last, still without an end: the new
      // section goes before the last one.
      {"lf without the last end", "[Font]\nSize=9", "[Window]\nWidth=450\n[Font]\nSize=10"},
      {"crlf without the last end", "[Font]\r\nSize=9",
       "[Window]\r\nWidth=450\r\n[Font]\r\nSize=10"},
      {"one line, no end", "; note", "; note\r\n[Window]\r\nWidth=450\r\n[Font]\r\nSize=10\r\n"},
      // Mixed by hand: each line as it was, new ones as the first.
      {"mixed", "[Font]\r\nSize=9\n; lf\n[Alert]\r\n",
       "[Font]\r\nSize=10\n; lf\n[Alert]\r\n[Window]\r\nWidth=450\r\n"},
      {"mixed, lf first", "; lf\n[Font]\r\nSize=9\r\n",
       "; lf\n[Font]\r\nSize=10\r\n[Window]\nWidth=450\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IniDocument document = IniDocument::Parse(c.text);
    document.Set("Window", "Width", "450");
    document.Set("Font", "Size", "10");
    const std::string once = document.Serialize();
    EXPECT_EQ(once, c.serialized);
    // Round trip: read back and written again, nothing moves.
    EXPECT_EQ(IniDocument::Parse(once).Serialize(), once);
  }
}

// A file is written back as it was read where nothing changed: a last line
// without an end keeps none, and a carriage return that ends no line stays
// part of its line, meaning the same after a write as before.
TEST(IniDocument, LinesNothingChangedMeanTheSameWrittenBack) {
  const struct {
    const char* text;
    const char* height;  // Window Height as read, before and after
  } cases[] = {
      {"[Window]\nHeight=250", "250"},
      {"[Window]\r\nHeight=250\r\r", "250\r\r"},
      {"[Window]\r\nHeight=250\r", "250\r"},
      {"[Window]\r\nHeight=2\r50\r\n", "2\r50"},
      {"[Font]\nSize=10<\r\n[Window]\r\nHeight=250\r\r", "250\r\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const IniDocument document = IniDocument::Parse(c.text);
    EXPECT_EQ(document.Get("Window", "Height"), c.height);
    EXPECT_EQ(document.Serialize(), c.text);
    IniDocument changed = IniDocument::Parse(c.text);
    changed.Set("Font", "Name", "Terminal");
    EXPECT_EQ(IniDocument::Parse(changed.Serialize()).Get("Window", "Height"), c.height);
    // A section added after the last line.
    changed.Set("Other", "Key", "1");
    EXPECT_EQ(IniDocument::Parse(changed.Serialize()).Get("Window", "Height"), c.height);
  }
}

TEST(IniDocument, NewFileGetsSectionsInTheOrderWritten) {
  IniDocument document = IniDocument::Parse("");
  document.Set("Font", "Size", "10");
  document.Set("Font", "Name", "Terminal");
  document.Set("SetUp", "ScanFixed", "1");
  document.Set("Window", "Left", "0");
  EXPECT_EQ(
      document.Serialize(),
      "[Font]\r\nSize=10\r\nName=Terminal\r\n[SetUp]\r\nScanFixed=1\r\n[Window]\r\nLeft=0\r\n");
}

TEST(IniDocument, ValuesKeepTheirBytes) {
  const std::string name("Mono\xE9\0x", 7);  // Latin-1 and NUL bytes
  IniDocument document = IniDocument::Parse("");
  document.Set("Font", "Name", name);
  const IniDocument reread = IniDocument::Parse(document.Serialize());
  EXPECT_EQ(reread.Get("Font", "Name"), name);
}

TEST(IniDocument, ByteOrderMarkOnlyInFrontIsSetAside) {
  const struct {
    const char* text;
    const char* width;       // what Get("Window", "Width") gives, or null
    const char* serialized;  // after setting Height
  } cases[] = {
      {"\xEF\xBB\xBF[Window]\nWidth=600\n", "600", "\xEF\xBB\xBF[Window]\nWidth=600\nHeight=250\n"},
      {"\xEF\xBB\xBF", nullptr, "\xEF\xBB\xBF[Window]\r\nHeight=250\r\n"},
      // Anywhere else the bytes are the line's own.
      {"\n\xEF\xBB\xBF[Window]\nWidth=600\n", nullptr,
       "\n\xEF\xBB\xBF[Window]\nWidth=600\n[Window]\nHeight=250\n"},
  };
  for (const auto& c : cases) {
    IniDocument document = IniDocument::Parse(c.text);
    EXPECT_EQ(document.Get("Window", "Width"),
              c.width ? std::optional<std::string>(c.width) : std::nullopt)
        << c.text;
    document.Set("Window", "Height", "250");
    EXPECT_EQ(document.Serialize(), c.serialized) << c.text;
  }
}

// A file a person ended without a line break keeps its last line byte for
// byte when the program adds its own lines.
TEST(IniDocument, ALastLineWithoutAnEndStaysAsItIs) {
  const struct {
    const char* name;
    const char* text;
    const char* serialized;  // after setting Letters D, a new key or section
  } cases[] = {
      {"another section last", "[Window]\nLeft=3\n[Mine]\nfoo=bar",
       "[Window]\nLeft=3\n[Letters]\nD=/mnt/qa\n[Mine]\nfoo=bar"},
      {"its own section last", "[Letters]\r\nE=/mnt/qb\r\n; pinned",
       "[Letters]\r\nD=/mnt/qa\r\nE=/mnt/qb\r\n; pinned"},
      {"a header last", "[Window]\nLeft=3\n[Mine]",
       "[Window]\nLeft=3\n[Letters]\nD=/mnt/qa\n[Mine]"},
      {"the key itself last", "[Letters]\nD=/mnt/old", "[Letters]\nD=/mnt/qa"},
      // Lines before any section would fall into the new one: it goes after
      // them, and the last of them takes an end.
      {"no section at all", "; note", "; note\r\n[Letters]\r\nD=/mnt/qa\r\n"},
      {"ended", "[Mine]\nfoo=bar\n", "[Mine]\nfoo=bar\n[Letters]\nD=/mnt/qa\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IniDocument document = IniDocument::Parse(c.text);
    document.Set("Letters", "D", "/mnt/qa");
    EXPECT_EQ(document.Serialize(), c.serialized);
    EXPECT_EQ(IniDocument::Parse(c.serialized).Get("Letters", "D"), "/mnt/qa");
  }
}

// The writer spells a value so that the reader gives it back: quotes around
// a value whose blanks or quotes at its ends the reader would take away, and
// nothing added to any other.
TEST(IniDocument, ValuesReadBackAsTheyWereSet) {
  const struct {
    const char* value;
    const char* line;  // as written
  } cases[] = {
      {"Mono", "Name=Mono"},
      {"Noto Sans", "Name=Noto Sans"},
      {"", "Name="},
      {"trail ", "Name=\"trail \""},
      {"\tlead", "Name=\"\tlead\""},
      {"\"quoted\"", "Name=\"\"quoted\"\""},
      {"'single'", "Name=\"'single'\""},
      {"\"", "Name=\""},
      {"\"half", "Name=\"half"},
      {"a \"b\"", "Name=a \"b\""},
      {"'mixed\"", "Name='mixed\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    IniDocument document = IniDocument::Parse("");
    document.Set("Font", "Name", c.value);
    const std::string text = document.Serialize();
    EXPECT_EQ(text, std::string("[Font]\r\n") + c.line + "\r\n");
    EXPECT_EQ(IniDocument::Parse(text).Get("Font", "Name"), c.value);
  }
}

// A section's lines as the file holds them, those without "=" too, and
// every header, so that what the reader passes over can be said.
TEST(IniDocument, SectionsListEveryLineAndEveryHeader) {
  const IniDocument document = IniDocument::Parse(
      "[Letters]\n"
      "  d = \"/mnt/qa\"  \n"
      "; a comment\n"
      "\n"
      "E\n"
      "=/mnt/nokey\n"
      "[Alert]\n"
      "[letters]\n"
      "F=/mnt/second\n");
  const SectionLines lines = document.Section("LETTERS");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].key, "d");
  EXPECT_EQ(lines[0].value, "/mnt/qa");
  EXPECT_EQ(lines[0].text, "d = \"/mnt/qa\"");
  EXPECT_TRUE(lines[0].has_value);
  EXPECT_EQ(lines[1].text, "E");
  EXPECT_FALSE(lines[1].has_value);
  EXPECT_EQ(lines[2].key, "");
  EXPECT_EQ(lines[2].value, "/mnt/nokey");
  EXPECT_TRUE(lines[2].has_value);
  EXPECT_EQ(document.SectionNames(), (std::vector<std::string>{"Letters", "Alert", "letters"}));
}

}  // namespace
}  // namespace quorbel
