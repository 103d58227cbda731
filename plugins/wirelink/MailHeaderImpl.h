// Header fields of the mail we write: a field value never carries a line
// break (one would start a header or command of the sender's choosing), and
// text outside ASCII goes as RFC 2047 encoded words in UTF-8.
#pragma once

#include <string>

// True when the text holds no CR, LF or zero unit.
bool MailFieldSafe(const std::u16string& text);

// The value as it goes into a header: unchanged when it is printable ASCII,
// else as encoded words, folded onto continuation lines.
std::u16string MailEncodeText(const std::u16string& text);

// The text as one encoded word, however long.
std::u16string MailEncodeWord(const std::u16string& text);

// A recipient or sender as it goes into a header ("Name <addr>" or "addr"):
// a display name outside ASCII is encoded, the address is kept. Empty when
// the address is empty or not ASCII.
std::u16string MailEncodeAddress(const std::u16string& text);

// The bare address of "Name <addr>" or "addr", trimmed; empty when there is
// none, or when it holds a character an SMTP path cannot carry.
std::u16string MailAddressOf(const std::u16string& text);

// The UTF-8 bytes of a text, each byte one unit, as 8-bit text carries them.
std::u16string MailUtf8Units(const std::u16string& text);

// True when every unit is below 256 (the text fits ISO-8859-1).
bool MailIsLatin1(const std::u16string& text);

// The value after a key that ends at keyEnd: blanks skipped, up to the end of
// the line.
std::u16string MailValueAfter(const std::u16string& text, size_t keyEnd);
