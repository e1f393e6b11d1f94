/*
 * Numeric helpers for the five-grid analysis: a grid value's last digit goes through
 * elementOfDigit to an element number, which elementName turns into its character, while company
 * numbers are first brought into 1..80 by reduceToEighty and then checked against a fixed list.
 */
#include "names/numerology.h"

#include <algorithm>
#include <array>

namespace qm {

int gridDigit(int value)
{
    return value % 10;
}

int elementOfDigit(int digit)
{
    // Pairs of digits share an element: 7 gives (7 + 1) / 2 = 4, and 0 is special-cased to 5.
    return digit == 0 ? 5 : (digit + 1) / 2;
}

QString elementName(int element)
{
    if (element < 1 || element > 5)
        return {};
    return QStringLiteral("木火土金水").mid(element - 1, 1);
}

int reduceToEighty(int number)
{
    const int reduced = number % 80;
    return reduced == 0 ? 80 : reduced;
}

bool isUnfavourableForCompany(int number)
{
    static constexpr std::array<int, 37> unfavourable = {2,  4,  7,  9,  10, 12, 14, 19, 20, 22, 26, 27, 28,
                                                         30, 34, 36, 40, 42, 43, 44, 46, 49, 50, 53, 54, 55,
                                                         56, 59, 60, 62, 64, 66, 69, 70, 74, 76, 80};
    // binary_search only works because the list is kept in ascending order.
    return std::binary_search(unfavourable.begin(), unfavourable.end(), number);
}

}  // namespace qm
