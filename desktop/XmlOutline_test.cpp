// XmlOutline: element ranges that let an editor change one element and
// keep every other byte, decoded text, and the refusals.
#include "XmlOutline.h"

#include <gtest/gtest.h>

namespace {

TEST(XmlOutlineTest, ElementsKnowTheirBytesAndText) {
  std::string doc =
      "\xEF\xBB\xBF<?xml version='1.0'?><!-- c --><a x=\"1\" y='&lt;2'>"
      "t&amp;&#x41;&#66;<![CDATA[<raw>]]><b/><c >in</c ><?pi x?></a>\n";
  XmlElement root;
  std::string error;
  ASSERT_TRUE(ParseXml(doc, &root, &error)) << error;
  EXPECT_EQ(root.name, "a");
  EXPECT_EQ(doc.substr(root.begin, 2), "<a");
  EXPECT_EQ(root.end, doc.size() - 1);
  EXPECT_EQ(root.text, "t&AB<raw>");
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(doc.substr(root.children[0].begin,
                       root.children[0].end - root.children[0].begin), "<b/>");
  const XmlElement* c = root.Child("c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(doc.substr(c->begin, c->end - c->begin), "<c >in</c >");
  EXPECT_EQ(c->text, "in");
  EXPECT_EQ(root.Child("d"), nullptr);
}

TEST(XmlOutlineTest, RefusesWhatIsNotWellFormed) {
  const char* cases[] = {
      "<a>", "<a></b>", "<a><b></a></b>", "<a x=1/>", "<a x='1'y='2'/>",
      "<a x='<'/>", "<a>&nbsp;</a>", "<a>&#0;</a>", "<a>&#x110000;</a>",
      "<a><!-- x -- y --></a>", "<a><![CDATA[x</a>", "<a>]]></a>",
      "<a/>text", "<a/><b/>", "text", "<1a/>", "<a><?pi</a>",
      // Document type declarations that are not well formed, and entities
      // that no declaration names.
      "<!DOCTYPE a [<!ENTITY e 'x'><a/>", "<!DOCTYPE a [<!BOGUS x>]><a/>",
      "<!DOCTYPE a [<!ENTITY e \"x>]><a/>", "<!DOCTYPEa><a/>",
      "<!DOCTYPE a SYSTEM><a/>", "<a/><!DOCTYPE a>", "<!DOCTYPE a []><a>&e;</a>",
      "<!DOCTYPE a [<!ENTITY % e 'x'>]><a>&e;</a>", "<a>&e;</a>",
      // A surrogate's reference (it would be written as ill-formed
      // UTF-8), a control character's, an attribute given twice, and
      // bytes that are not UTF-8.
      "<a>&#xD800;</a>", "<a>&#1;</a>", "<a x='1' x='2'/>", "<a>\xED\xA0\x80</a>",
  };
  for (const char* doc : cases) {
    SCOPED_TRACE(doc);
    XmlElement root;
    std::string error;
    EXPECT_FALSE(ParseXml(doc, &root, &error));
    EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
  }
  // Nesting deep enough to exhaust a stack is refused, not followed.
  std::string deep;
  for (int i = 0; i < 100000; i++) deep += "<a>";
  XmlElement root;
  std::string error;
  EXPECT_FALSE(ParseXml(deep, &root, &error));
}

// A document type declaration is stepped over, never interpreted: the
// bytes of the document stay where they were, and a reference to an
// entity it may declare stays in the text as written.
TEST(XmlOutlineTest, DocumentTypeIsSteppedOverAndEntitiesKeptAsWritten) {
  struct Case {
    std::string doc;
    std::string text;  // of the root element
  } cases[] = {
      {"<!DOCTYPE a>\n<a>t</a>", "t"},
      // Quoted values and comments that hold what would end the subset.
      {"<?xml version='1.0'?>\n<!DOCTYPE a [\n"
       "  <!ELEMENT a (#PCDATA)>\n  <!ATTLIST a x CDATA \"]>\">\n"
       "  <!ENTITY e \"<b>&amp;</b>\">\n  <!ENTITY % p 'q'>\n"
       "  <!-- ]> --> <?pi ]>?>\n]>\n<a x='1'>t&e;&amp;</a>\n",
       "t&e;&"},
      // Entities declared out of sight: an external subset, a parameter
      // entity's text.
      {"<!DOCTYPE a SYSTEM 'a.dtd'><a>&any;</a>", "&any;"},
      {"<!DOCTYPE a PUBLIC \"-//x//y\" \"a.dtd\" [ %p; ]><a>&z;</a>", "&z;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    XmlElement root;
    std::string error;
    ASSERT_TRUE(ParseXml(c.doc, &root, &error)) << error;
    EXPECT_EQ(root.name, "a");
    EXPECT_EQ(c.doc.substr(root.begin, 2), "<a");
    EXPECT_EQ(c.doc.substr(root.end - 4, 4), "</a>");
    EXPECT_EQ(root.text, c.text);
  }
}

TEST(XmlOutlineTest, EscapeRoundTrips) {
  std::string text = "'a' & \"b\" <c>";
  XmlElement root;
  std::string error;
  ASSERT_TRUE(ParseXml("<t>" + XmlEscape(text) + "</t>", &root, &error)) << error;
  EXPECT_EQ(root.text, text);
}

}  // namespace
