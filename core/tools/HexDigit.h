#pragma once

namespace quellix {

// The value of one hexadecimal digit, either case; -1 for any other
// character. One reader for every hex text the program takes apart:
// scrambled passwords, card bytes written as hex and URL escapes.
constexpr int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

} // namespace quellix
