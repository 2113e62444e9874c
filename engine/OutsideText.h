#pragma once

#include <cstddef>
#include <string>

/** The one way text from outside (the project state, the per-user files, the update feed) comes
    in before the framework's JSON or XML parser sees it. Both parsers recurse once per nesting
    level (a deep enough document overflows the thread's stack, in the host), the XML one loops
    for ever on some texts, and both take time or memory out of proportion to the text on
    others. A linear scan, front to back with no recursion, bounds the size, the depth and the
    counts that make the parsers slow, and refuses every construct they mishandle; text it
    refuses is unreadable, whatever that means to its reader.

    The scans follow the parsers' own reading (tags, quoted values, comments, CDATA sections and
    processing instructions; JSON strings with their escapes and numbers), so that their nesting
    depth is never lower than the parser's. What they do not follow as the parser does is
    refused:
    - XML: a document type declaration, a processing instruction inside the document element
      (the parser steps back over the text after one and never gets past it), a reference to any
      entity but the five predefined ones and well-formed character references, a space after
      "<", names outside ASCII letters, digits and "_-:.", and text cut off inside the document
      element. An attribute value whose references times its length pass 16 M is too many: the
      parser copies the value so far at each one, which grows with their product.
    - JSON: anything but an object or an array at the top, text cut off inside it, numbers
      outside strict JSON form or with more than 18 integer digits or 4 exponent digits (the
      parser accumulates them in integers that overflow, and reads past the text's end after a
      lone "-"), a zero byte or a cut-off escape in a string, and empty member names.
    Both stop where the parser stops: at the end of the document element or top value. */
namespace gw::outsidetext
{
enum class Verdict
{
    readable,
    tooLarge,    // more bytes than the reader takes
    tooDeep,     // nested deeper than the reader takes
    tooMany,     // XML: attributes on one element, or references in a long value; JSON: member names
    unsupported, // something the scan does not follow as the parser does, or the parser mishandles
};

struct XmlBounds
{
    std::size_t mostBytes;
    int deepestNesting; // elements nested at most (the document element counts as one)
    int mostAttributes; // attributes of one element at most
};

struct JsonBounds
{
    std::size_t mostBytes;
    int deepestNesting; // objects and arrays nested at most (the top value counts as one)
    int mostMembers;    // member names in the whole text at most: the parser interns each one
};

/** The verdict on UTF-8 text of `length` bytes (no terminating zero needed). */
Verdict checkXml (const char* text, std::size_t length, const XmlBounds& bounds) noexcept;
Verdict checkJson (const char* text, std::size_t length, const JsonBounds& bounds) noexcept;

enum class FileRead
{
    read,
    missing,
    notAFile, // a folder, a FIFO, a device: nothing a reader may open and wait on
    tooLarge,
    failed,
};

/** The bytes of the regular file at `path`, at most `mostBytes` of them. The file is opened
    without blocking and checked to be a regular file before anything is read, so a FIFO or a
    device put in a file's place never holds the reader; a file larger than `mostBytes` is not
    read at all. `bytes` is set only when the result is `read`. */
FileRead readFile (const char* path, std::size_t mostBytes, std::string& bytes);
} // namespace gw::outsidetext
