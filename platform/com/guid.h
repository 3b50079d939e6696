// Class, interface and library identifiers: 128-bit GUIDs written {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
#pragma once
#include <QString>
#include <cstdint>

struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};

    friend constexpr bool operator==(const GUID &a, const GUID &b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID &;
using REFCLSID = const CLSID &;

namespace comdetail {
constexpr int hexDigit(char c)
{
    return (c >= '0' && c <= '9')   ? c - '0'
           : (c >= 'a' && c <= 'f') ? c - 'a' + 10
           : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                    : throw "not a hexadecimal digit";
}
constexpr uint64_t hexField(const char *s, int from, int digits)
{
    uint64_t v = 0;
    for (int i = 0; i < digits; ++i)
        v = (v << 4) | uint64_t(hexDigit(s[from + i]));
    return v;
}
} // namespace comdetail

// A GUID from its registry form "{F254FFDB-042D-48B3-AB80-61A7FE15E0FB}", at compile time.
constexpr GUID MakeGuid(const char (&s)[39])
{
    if (s[0] != '{' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-' || s[37] != '}')
        throw "not a GUID in braces";
    GUID g;
    g.Data1 = uint32_t(comdetail::hexField(s, 1, 8));
    g.Data2 = uint16_t(comdetail::hexField(s, 10, 4));
    g.Data3 = uint16_t(comdetail::hexField(s, 15, 4));
    g.Data4[0] = uint8_t(comdetail::hexField(s, 20, 2));
    g.Data4[1] = uint8_t(comdetail::hexField(s, 22, 2));
    for (int i = 0; i < 6; ++i)
        g.Data4[2 + i] = uint8_t(comdetail::hexField(s, 25 + 2 * i, 2));
    return g;
}

// The registry form, upper-case, in braces.
QString GuidToString(const GUID &guid);
// Parses the registry form (braces optional, any letter case); false when the text is no GUID.
bool GuidFromString(const QString &text, GUID *guid);
