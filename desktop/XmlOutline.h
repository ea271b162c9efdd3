// XmlOutline: the elements of an XML document with the byte range each
// takes, so a program can change one element and keep every other byte
// of the file as the user left it. Expat checks that the document is
// well formed, its encoding and character references included. Entities
// are never expanded and nothing external is read: a reference to an
// entity the document type declaration declares stays in `text` as
// written, so nothing a declaration could mean is ever guessed.
#pragma once

#include <string>
#include <vector>

struct XmlElement {
  std::string name;
  size_t begin = 0;  // at '<' of the start tag
  size_t end = 0;    // one past '>' of the end tag (or of an empty tag)
  std::string text;  // the character data directly inside, decoded
                     // (a declared entity's reference as written)
  std::vector<XmlElement> children;

  // The first child named `name`, or null.
  const XmlElement* Child(const std::string& name) const;
};

// Reads `document` into `root`; false with `error` saying where and why
// when it is not well formed.
bool ParseXml(const std::string& document, XmlElement* root,
              std::string* error);

// `text` with & < > " ' written as references, for element content.
std::string XmlEscape(const std::string& text);
