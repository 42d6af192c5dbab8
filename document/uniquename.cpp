/*
 * Strips a trailing '#'-and-digits suffix off a name, so that a fresh number can follow the base.
 */
#include "document/uniquename.h"

namespace {

bool IsDecimalDigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}

}  // namespace

CString UniqueNameBase(const CString& name)
{
    const int hash = name.ReverseFind(u'#');
    if (hash <= 0) {
        return name;
    }
    for (int i = hash + 1; i < name.GetLength(); ++i) {
        if (!IsDecimalDigit(name[i])) {
            return name;
        }
    }
    int end = name.GetLength();
    while (end > 0 && IsDecimalDigit(name[end - 1])) {
        --end;
    }
    // Every '#' before the digits goes too, so "Box##12" gives "Box"; "#5" stays whole because its
    // only '#' is first.
    while (end > 0 && name[end - 1] == u'#') {
        --end;
    }
    return name.Left(end);
}
