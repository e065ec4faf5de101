// String helpers in a classic vocabulary on std::string: 1-based positions with 0 for "not
// found" (Instr's start is a 0-based offset), counts, fields. Arguments are taken by value and
// every result is new, so a caller's strings never change. No state; safe on any thread.
// What throws: Right with a negative count and Mid with a start beyond Len(text) + 1 throw
// std::out_of_range; Replace throws std::length_error when its text would pass INT_MAX
// characters. Nothing else throws, memory aside. Everything else takes any int and any text.
#ifndef SKY_SUPPORT_TEXTOPS_H
#define SKY_SUPPORT_TEXTOPS_H

#include <string>

// First count chars: "" for count <= 0, the whole text for count >= Len(text).
std::string Left(std::string text, int count);
// Last count chars: "" for count 0 or count > Len(text); count < 0 throws std::out_of_range.
std::string Right(std::string text, int count);
// count chars from the 1-based start (start <= 0 counts as 1; fewer where the text ends); a
// count <= 0 runs to the end. start == Len(text) + 1 gives ""; a start beyond that throws
// std::out_of_range.
std::string Mid(std::string text, int start, int count);
// Every occurrence replaced, searching again from the first character of each replacement, so
// that occurrences the replacement forms with what follows are replaced too. An empty search
// leaves the text as it is; a replacement that holds the search (where searching again would
// never end) has each occurrence of the original text replaced once, left to right.
std::string Replace(std::string text, std::string search, std::string replacement);
// First occurrence at or after the 0-based offset start, as a 1-based position; 0 when there is
// none, when start < 0, or when start > Len(text). An empty search is found at start + 1.
int Instr(std::string text, std::string search, int start);
std::string Upper(std::string text);  // ASCII letters only; other bytes as they are
std::string Lower(std::string text);  // ASCII letters only; other bytes as they are
std::string Trim(std::string text);   // strips leading and trailing spaces and tabs only
std::string Chr(int code);            // one char: code modulo 256 (-1 gives 255)
int Asc(std::string text);            // first byte as a signed char (-128..127); 0 if empty
int Len(std::string text);            // length in bytes
// Field `field` (1, 2, ...) of text cut at each delimiter, once the text is wrapped in one
// delimiter at either end that lacks one: a leading or trailing delimiter adds no empty field,
// two in a row make one. Each delimiter is searched from one character after the previous one's
// start, so delimiters may overlap. "" for field <= 0, a field beyond the last, or an empty
// field; an empty delimiter gives one character per field. Linear in Len(text).
std::string Split(std::string text, std::string delimiter, int field);

#endif
