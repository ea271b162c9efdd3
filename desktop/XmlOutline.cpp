/*
 * Reads an XML document in one pass by recursive descent and records where each element begins and
 * ends. All rules share one position, which each moves past what it has accepted; a false result
 * travels straight up to ParseXml, which turns the recorded failure into a message. The document
 * type declaration has to come before the root, because the entity names it leaves behind decide
 * which references are accepted later. XmlEscape goes the other way, from plain text to element
 * content.
 */
#include "XmlOutline.h"

#include <cstring>
#include <set>

namespace {

// Serves a single document: the position, depth, entity names and failure are never reset.
class Reader {
 public:
  explicit Reader(const std::string& doc) : fDoc(doc) {}

  bool Document(XmlElement* root) {
    // Skips a UTF-8 byte order mark. Offsets still count from the first byte of the document, so
    // they can be used on it directly.
    if (fDoc.compare(0, 3, "\xEF\xBB\xBF") == 0) fAt = 3;
    if (Ahead("<?xml") && !Instruction()) return false;
    if (!Misc()) return false;
    // The one place a DOCTYPE is accepted. After the root, Misc() stops at it and it is refused as
    // text after the root element.
    if (Ahead("<!DOCTYPE") && (!Doctype() || !Misc())) return false;
    if (!Ahead("<")) return Fail("no root element");
    if (!Element(root)) return false;
    if (!Misc()) return false;
    if (fAt != fDoc.size()) return Fail("text after the root element");
    return true;
  }

  std::string Error() const {
    size_t line = 1;
    for (size_t i = 0; i < fFailedAt && i < fDoc.size(); i++)
      if (fDoc[i] == '\n') line++;
    return "line " + std::to_string(line) + ": " + fWhy;
  }

 private:
  bool Fail(const std::string& why) {
    if (fWhy.empty()) {
      fWhy = why;
      fFailedAt = fAt;
    }
    return false;
  }
  // False when fewer bytes are left than `s` has. fAt may equal the size but must not pass it, or
  // compare() would throw.
  bool Ahead(const char* s) const { return fDoc.compare(fAt, std::strlen(s), s) == 0; }
  bool AtEnd() const { return fAt >= fDoc.size(); }
  // XML allows no C0 control but tab, line feed and carriage return.
  static bool IsControl(char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would pass
    // for controls.
    return static_cast<unsigned char>(c) < 0x20 && !IsSpace(c);
  }
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  void Spaces() {
    while (!AtEnd() && IsSpace(fDoc[fAt])) fAt++;
  }
  // Names: ASCII letters, digits and . - _ : plus any byte of a multi-
  // byte character, which is as much as a well-formedness check needs.
  static bool NameByte(char c, bool first) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
        c == '_' || c == ':')
      return true;
    return !first && ((u >= '0' && u <= '9') || c == '-' || c == '.');
  }
  // Takes the longest run of name bytes; the first may not be a digit, '-' or '.', so 1a is
  // refused.
  bool Name(std::string* name) {
    size_t start = fAt;
    while (!AtEnd() && NameByte(fDoc[fAt], fAt == start)) fAt++;
    if (fAt == start) return Fail("a name was expected");
    *name = fDoc.substr(start, fAt - start);
    return true;
  }
  // Skips up to and past `close`.
  bool SkipPast(const char* close, const char* what) {
    size_t found = fDoc.find(close, fAt);
    if (found == std::string::npos) return Fail(std::string("unterminated ") + what);
    fAt = found + std::strlen(close);
    return true;
  }
  bool Instruction() { return SkipPast("?>", "processing instruction"); }
  bool Comment() {
    // Steps over the opening first, so its own dashes cannot count as the end.
    fAt += 4;
    size_t found = fDoc.find("--", fAt);
    if (found == std::string::npos) return Fail("unterminated comment");
    // The first -- must belong to the closing -->, since XML allows none inside a comment.
    if (fDoc.compare(found, 3, "-->") != 0) return Fail("-- inside a comment");
    fAt = found + 3;
    return true;
  }
  // Comments, instructions and spaces around the root element.
  bool Misc() {
    // Stops without failing at the first thing it does not know; the caller decides whether that
    // may stand there.
    for (;;) {
      Spaces();
      if (Ahead("<!--")) {
        if (!Comment()) return false;
      } else if (Ahead("<?")) {
        if (!Instruction()) return false;
      } else {
        return true;
      }
    }
  }
  // The document type declaration, which is only stepped over: the
  // editor keeps its bytes as they are. What it needs from it are the
  // names of the general entities it declares, so that a reference to
  // one is known; an external subset or a parameter entity may declare
  // more than can be seen here, and then any name is taken.
  //   <!DOCTYPE name [ExternalID] [ '[' declarations ']' ] >
  bool Doctype() {
    fAt += 9;
    size_t before = fAt;
    Spaces();
    std::string name;
    // No space was skipped, as in <!DOCTYPEa>.
    if (fAt == before) return Fail("a space was expected after <!DOCTYPE");
    if (!Name(&name)) return false;
    Spaces();
    if (Ahead("SYSTEM") || Ahead("PUBLIC")) {
      // Must be looked up before fAt moves past the keyword; both keywords are six bytes long.
      // PUBLIC takes a public and a system identifier, SYSTEM only the latter.
      bool publicId = Ahead("PUBLIC");
      fAt += 6;
      for (int literals = publicId ? 2 : 1; literals > 0; literals--) {
        Spaces();
        if (!Literal()) return false;
      }
      fEntitiesElsewhere = true;
      Spaces();
    }
    if (Ahead("[")) {
      fAt++;
      if (!Declarations()) return false;
      Spaces();
    }
    if (!Ahead(">")) return Fail("> was expected to end the document type declaration");
    fAt++;
    return true;
  }
  // A quoted literal, skipped whole.
  bool Literal() {
    if (AtEnd() || (fDoc[fAt] != '"' && fDoc[fAt] != '\'')) return Fail("a quoted value was expected");
    // Looks for the same quote that opened the literal, so the other kind may appear inside.
    size_t close = fDoc.find(fDoc[fAt], fAt + 1);
    if (close == std::string::npos) return Fail("unterminated quoted value");
    fAt = close + 1;
    return true;
  }
  // The internal subset, up to and past its ']'.
  bool Declarations() {
    for (;;) {
      Spaces();
      if (AtEnd()) return Fail("the document type declaration is never closed");
      // Only a ] between declarations gets here; those in comments, instructions and quoted values
      // are consumed with them.
      if (Ahead("]")) {
        fAt++;
        return true;
      }
      if (Ahead("<!--")) {
        if (!Comment()) return false;
      } else if (Ahead("<?")) {
        if (!Instruction()) return false;
      } else if (Ahead("%")) {
        // A parameter entity reference such as %p; stands for declarations that are not expanded
        // here.
        fAt++;
        std::string name;
        if (!Name(&name)) return false;
        if (!Ahead(";")) return Fail("; was expected after %" + name);
        fAt++;
        fEntitiesElsewhere = true;
      } else if (Ahead("<!")) {
        if (!Declaration()) return false;
      } else {
        return Fail("unexpected text in the document type declaration");
      }
    }
  }
  // One <!ELEMENT, ATTLIST, ENTITY or NOTATION ...>; quoted values may
  // hold '>' and are skipped whole.
  bool Declaration() {
    fAt += 2;
    std::string keyword;
    if (!Name(&keyword)) return false;
    if (keyword != "ELEMENT" && keyword != "ATTLIST" && keyword != "ENTITY" &&
        keyword != "NOTATION")
      return Fail("an unknown declaration <!" + keyword);
    if (keyword == "ENTITY") {
      Spaces();
      bool parameter = Ahead("%");
      if (parameter) {
        fAt++;
        Spaces();
      }
      std::string name;
      if (!Name(&name)) return false;
      // Parameter entities have names of their own: after <!ENTITY % e 'x'> the reference &e; is
      // still unknown.
      if (!parameter) fEntities.insert(name);
    }
    for (;;) {
      if (AtEnd()) return Fail("unterminated <!" + keyword + " declaration");
      char c = fDoc[fAt];
      if (c == '>') {
        fAt++;
        return true;
      }
      if (c == '"' || c == '\'') {
        if (!Literal()) return false;
      } else if (c == '<') {
        // A < outside quotes means the declaration before it was not closed.
        return Fail("< inside the <!" + keyword + " declaration");
      } else {
        fAt++;
      }
    }
  }
  // A reference after '&', appended to `out` decoded (a character or a
  // predefined entity) or as written (a declared entity).
  bool Reference(std::string* out) {
    fAt++;  // '&'
    if (!Ahead("#")) {
      std::string name;
      // Checked ahead of Name(), which then cannot fail, so the message speaks of a reference
      // rather than a name.
      if (AtEnd() || !NameByte(fDoc[fAt], true)) return Fail("a bad reference");
      Name(&name);
      if (!Ahead(";")) return Fail("a bad reference");
      fAt++;
      static const std::pair<const char*, char> kPredefined[] = {
          {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
      for (const auto& [predefined, c] : kPredefined)
        if (name == predefined) {
          *out += c;
          return true;
        }
      // Never expanded: the reference stands in the text as written.
      if (!fEntities.count(name) && !fEntitiesElsewhere)
        return Fail("an unknown entity &" + name + ";");
      *out += "&" + name + ";";
      return true;
    }
    size_t semi = fDoc.find(';', fAt);
    // The length counts from '#', so at most nine decimal or eight hexadecimal digits remain. Both
    // fit a 32-bit unsigned long, which keeps stoul() below from throwing.
    if (semi == std::string::npos || semi - fAt > 10) return Fail("a bad character reference");
    std::string ref = fDoc.substr(fAt, semi - fAt);
    fAt = semi + 1;
    if (ref.size() < 2) return Fail("a bad character reference");
    bool hex = ref[1] == 'x';
    std::string digits = ref.substr(hex ? 2 : 1);
    if (digits.empty() ||
        digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") !=
            std::string::npos)
      return Fail("a bad character reference");
    unsigned long code = std::stoul(digits, nullptr, hex ? 16 : 10);
    // Zero is no XML character and 0x10FFFF is the last code point. As an example of the encoding
    // below, &#x20AC; takes the three-byte branch and gives E2 82 AC.
    if (code == 0 || code > 0x10FFFF) return Fail("a bad character reference");
    // UTF-8 of the code point.
    if (code < 0x80) {
      *out += static_cast<char>(code);
    } else if (code < 0x800) {
      *out += static_cast<char>(0xC0 | (code >> 6));
      *out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      *out += static_cast<char>(0xE0 | (code >> 12));
      *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      *out += static_cast<char>(0xF0 | (code >> 18));
      *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return true;
  }
  bool Attributes() {
    for (;;) {
      size_t before = fAt;
      Spaces();
      if (Ahead(">") || Ahead("/>")) return true;
      // Attributes need space between them, so x='1'y='2' is refused, while > or /> may follow
      // directly.
      if (fAt == before) return Fail("a space was expected before an attribute");
      // Values are only checked; what their references decode to is collected in `ignored` and
      // dropped.
      std::string name, ignored;
      if (!Name(&name)) return false;
      Spaces();
      if (!Ahead("=")) return Fail("= was expected after " + name);
      fAt++;
      Spaces();
      if (AtEnd() || (fDoc[fAt] != '"' && fDoc[fAt] != '\'')) return Fail("a quoted value was expected");
      char quote = fDoc[fAt++];
      while (!AtEnd() && fDoc[fAt] != quote) {
        if (fDoc[fAt] == '<') return Fail("< in an attribute value");
        if (IsControl(fDoc[fAt])) return Fail("a control character in a value");
        if (fDoc[fAt] == '&') {
          if (!Reference(&ignored)) return false;
        } else {
          fAt++;
        }
      }
      if (AtEnd()) return Fail("unterminated attribute value");
      fAt++;
    }
  }
  bool Element(XmlElement* e) {
    // Deep nesting is bounded, so a hostile file cannot exhaust the stack.
    if (++fDepth > 256) return Fail("elements nested too deep");
    e->begin = fAt;
    fAt++;  // '<'
    if (!Name(&e->name) || !Attributes()) return false;
    if (Ahead("/>")) {
      fAt += 2;
      e->end = fAt;
      // Both successful ways out undo the increment, so siblings do not add to the depth. A
      // failure ends the whole reading and need not.
      fDepth--;
      return true;
    }
    // Attributes() stops only at > or />, so this byte is the >.
    fAt++;  // '>'
    for (;;) {
      if (AtEnd()) return Fail("<" + e->name + "> is never closed");
      char c = fDoc[fAt];
      if (c == '&') {
        if (!Reference(&e->text)) return false;
      } else if (c != '<') {
        // XML forbids a bare ]]> in text. The end of a CDATA section does not get here, as it is
        // consumed below.
        if (Ahead("]]>")) return Fail("]]> in text");
        if (IsControl(c)) return Fail("a control character in text");
        // Text on both sides of a child is joined: <a>x<b>y</b>z</a> gives a the text xz.
        e->text += c;
        fAt++;
      } else if (Ahead("</")) {
        fAt += 2;
        std::string name;
        if (!Name(&name)) return false;
        if (name != e->name) return Fail("</" + name + "> closes <" + e->name + ">");
        Spaces();
        if (!Ahead(">")) return Fail("> was expected");
        fAt++;
        e->end = fAt;
        fDepth--;
        return true;
      } else if (Ahead("<!--")) {
        if (!Comment()) return false;
      } else if (Ahead("<![CDATA[")) {
        // Nine bytes is the length of the opening <![CDATA[.
        size_t start = fAt + 9;
        if (!SkipPast("]]>", "CDATA section")) return false;
        // fAt is now past ]]>, hence the 3. The content is taken raw, so &amp; in it stays five
        // characters.
        e->text += fDoc.substr(start, fAt - 3 - start);
      } else if (Ahead("<?")) {
        if (!Instruction()) return false;
      } else {
        // The child is filled in place. The reference holds during the recursion because only the
        // child's own list grows meanwhile.
        e->children.emplace_back();
        if (!Element(&e->children.back())) return false;
      }
    }
  }

  // Not a copy: the document must outlive the Reader, as it does in ParseXml.
  const std::string& fDoc;
  size_t fAt = 0;
  int fDepth = 0;
  std::set<std::string> fEntities;  // general entities the declaration names
  bool fEntitiesElsewhere = false;  // and it may name more out of sight
  std::string fWhy;
  size_t fFailedAt = 0;
};

}  // namespace

const XmlElement* XmlElement::Child(const std::string& childName) const {
  // Looks at direct children only, in document order. The pointer leads into `children` and is
  // good until that vector changes or goes away.
  for (const XmlElement& c : children)
    if (c.name == childName) return &c;
  return nullptr;
}

bool ParseXml(const std::string& document, XmlElement* root,
              std::string* error) {
  *root = XmlElement();
  Reader reader(document);
  // After a failure `root` may hold the part read so far, so it is of use only when this returns
  // true.
  if (reader.Document(root)) return true;
  *error = reader.Error();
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
