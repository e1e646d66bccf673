#pragma once
// Code page 437, the PC's own character set, as text readers and BBS
// file lists draw it: the Unicode character of each printable byte.
#include <cstdint>

// The byte that draws `character`, or -1 where code page 437 has no printable
// byte for it (control bytes, DEL and anything outside its repertoire).
int code_page_437_byte(char32_t character);

// The character byte `byte` draws; 0 for the control bytes and DEL.
char32_t code_page_437_character(uint8_t byte);
