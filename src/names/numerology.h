#pragma once

#include <QString>

namespace qm {

// A grid value's last decimal digit (values are never negative).
int gridDigit(int value);

// The element number of a grid digit: 1, 2 → 1 (木); 3, 4 → 2 (火);
// 5, 6 → 3 (土); 7, 8 → 4 (金); 9, 0 → 5 (水).
int elementOfDigit(int digit);

// "木", "火", "土", "金" or "水" for element number 1..5; empty otherwise.
QString elementName(int element);

// A number brought into 1..80: 80 taken away while it is 80 or more, and
// 0 made 80 (80 → 80, 81 → 1, 160 → 80, 0 → 80).
int reduceToEighty(int number);

// True for the 37 numbers of 1..80 that make a company name unfavourable.
bool isUnfavourableForCompany(int number);

}  // namespace qm
