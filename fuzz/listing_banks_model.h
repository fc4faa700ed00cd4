// The zcode banks that a program.lis of plain lines must give, worked out
// by the fuzz target's own reading apart from the product's number text.
// Plain lines are instruction lines "AAAAA WWWWWWWW text" (five and eight
// hexadecimal digits, a blank between, the text behind a blank or none)
// and lines that surely hold none: of at most nine characters, holding a
// ':', or beginning with a character that no hexadecimal number begins
// with. Each is printable ASCII of at most 98 characters, ended by LF or
// CR LF (the last line may lack it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The bank words in image order, each bank led by its header (the sum of
// its other words byte-swapped, or 0x20200040), from the highest bank
// down; nothing when a line is not plain, or when the product refuses the
// listing (a word under a bank header, beyond its bank or the table).
std::optional<std::vector<uint32_t>> model_listing_banks(const std::string& text, int bank_words,
                                                         bool checksum);
