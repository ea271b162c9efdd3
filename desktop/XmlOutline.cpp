// Expat does the checking; this file only records where each element's
// bytes are. Entities stay unexpanded because a default handler is set
// (Expat then hands an internal entity's reference to it as written) and
// no external entity handler is: nothing a declaration says is ever read
// or followed.
#include "XmlOutline.h"

#include <expat.h>

#include <memory>

namespace {

// Deep nesting is bounded, so a hostile file cannot make the element
// tree (and its destructor's recursion) exhaust the stack.
constexpr int kMaxDepth = 256;

class Outline {
 public:
  Outline(XML_Parser parser, XmlElement* root) : fParser(parser), fRoot(root) {
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &Outline::Start, &Outline::End);
    XML_SetCharacterDataHandler(parser, &Outline::Characters);
    XML_SetDefaultHandler(parser, &Outline::Default);
    XML_SetSkippedEntityHandler(parser, &Outline::Skipped);
    XML_SetDoctypeDeclHandler(parser, &Outline::DoctypeStart, &Outline::DoctypeEnd);
  }

  // Why the parse failed, in the words of the file's own bytes where
  // Expat's message is only a category ("syntax error").
  std::string Why(const std::string& doc) const {
    if (!fWhy.empty()) return fWhy;
    const XML_Error code = XML_GetErrorCode(fParser);
    const std::string expat = XML_ErrorString(code);
    const long long index = XML_GetCurrentByteIndex(fParser);
    const size_t at = index >= 0 ? static_cast<size_t>(index) : doc.size();
    auto word = [&](size_t from) {  // the name or reference starting at `from`
      size_t to = from;
      while (to < doc.size() && doc[to] != '>' && doc[to] != ';' && doc[to] != ' ' &&
             doc[to] != '<' && to - from < 64)
        to++;
      return doc.substr(from, to - from);
    };
    if (fInDoctype) return "in the document type declaration: " + expat;
    switch (code) {
      case XML_ERROR_TAG_MISMATCH:
        return fOpen.empty() ? expat : "<" + word(at) + "> closes <" + fOpen.back()->name + ">";
      case XML_ERROR_UNDEFINED_ENTITY:
        return "an unknown entity " + word(at) + ";";
      case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
        return "text after the root element";
      case XML_ERROR_NO_ELEMENTS:
      case XML_ERROR_UNCLOSED_TOKEN:
        if (!fOpen.empty()) return "<" + fOpen.back()->name + "> is never closed";
        return fStarted ? expat : "no root element";
      case XML_ERROR_BAD_CHAR_REF:
        return "a bad character reference";
      case XML_ERROR_DUPLICATE_ATTRIBUTE:
        return "an attribute given twice";
      case XML_ERROR_INVALID_TOKEN:
        // Expat points at the '&' or just past it.
        if ((at < doc.size() && doc[at] == '&') || (at > 0 && doc[at - 1] == '&'))
          return "a bad reference";
        if (at < doc.size() && static_cast<unsigned char>(doc[at]) < 0x20)
          return "a control character in text";
        return expat;
      default:
        return expat;
    }
  }

 private:
  static Outline* Of(void* data) { return static_cast<Outline*>(data); }

  static void XMLCALL DoctypeStart(void* data, const XML_Char*, const XML_Char*,
                                   const XML_Char*, int) {
    Of(data)->fInDoctype = true;
  }
  static void XMLCALL DoctypeEnd(void* data) { Of(data)->fInDoctype = false; }

  static void XMLCALL Start(void* data, const XML_Char* name, const XML_Char**) {
    Outline* self = Of(data);
    self->fStarted = true;
    if (self->fOpen.size() >= kMaxDepth) {
      self->fWhy = "elements nested too deep";
      XML_StopParser(self->fParser, XML_FALSE);
      return;
    }
    XmlElement* element = self->fRoot;
    if (!self->fOpen.empty()) {
      self->fOpen.back()->children.emplace_back();
      element = &self->fOpen.back()->children.back();
    }
    element->name = name;
    element->begin = static_cast<size_t>(XML_GetCurrentByteIndex(self->fParser));
    // An empty-element tag is its whole range; its end event has no bytes.
    element->end = element->begin + static_cast<size_t>(XML_GetCurrentByteCount(self->fParser));
    self->fOpen.push_back(element);
  }

  static void XMLCALL End(void* data, const XML_Char*) {
    Outline* self = Of(data);
    if (self->fOpen.empty()) return;
    XmlElement* element = self->fOpen.back();
    if (int count = XML_GetCurrentByteCount(self->fParser); count > 0)
      element->end = static_cast<size_t>(XML_GetCurrentByteIndex(self->fParser)) +
                     static_cast<size_t>(count);
    self->fOpen.pop_back();
  }

  static void XMLCALL Characters(void* data, const XML_Char* text, int length) {
    Outline* self = Of(data);
    if (!self->fOpen.empty())
      self->fOpen.back()->text.append(text, static_cast<size_t>(length));
  }

  // Everything no other handler takes; inside an element the only part
  // that is text is an entity reference, passed on as written.
  static void XMLCALL Default(void* data, const XML_Char* text, int length) {
    Outline* self = Of(data);
    if (!self->fOpen.empty() && length > 0 && text[0] == '&')
      self->fOpen.back()->text.append(text, static_cast<size_t>(length));
  }

  // An entity that only an unread external subset could declare.
  static void XMLCALL Skipped(void* data, const XML_Char* name, int parameter) {
    Outline* self = Of(data);
    if (!parameter && !self->fOpen.empty())
      self->fOpen.back()->text += std::string("&") + name + ";";
  }

  XML_Parser fParser;
  XmlElement* fRoot;
  std::vector<XmlElement*> fOpen;  // the elements started and not ended
  std::string fWhy;                // set when this class stops the parser
  bool fInDoctype = false;
  bool fStarted = false;           // the root element began
};

struct ParserFree {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

}  // namespace

const XmlElement* XmlElement::Child(const std::string& childName) const {
  // Looks at direct children only, in document order. The pointer leads into `children` and is
  // good until that vector changes or goes away.
  for (const XmlElement& c : children)
    if (c.name == childName) return &c;
  return nullptr;
}

bool ParseXml(const std::string& document, XmlElement* root, std::string* error) {
  *root = XmlElement();
  std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
  if (!parser) {
    *error = "out of memory";
    return false;
  }
  Outline outline(parser.get(), root);
  if (XML_Parse(parser.get(), document.data(), static_cast<int>(document.size()),
                XML_TRUE) == XML_STATUS_OK)
    return true;
  *error = "line " + std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
           outline.Why(document);
  return false;
}

std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Each input character is looked at once, so the & of a reference just written is not escaped
    // again. Text that is already escaped does change: &lt; becomes &amp;lt;, so callers pass
    // plain text.
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}
