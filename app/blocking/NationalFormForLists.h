#pragma once
// The country function of the lists from the configured country: a rule
// written with '+' (or "00") and a country code becomes the digits a call
// from that number carries here. Without a country there is none, and such
// rules are refused with a sentence.

#include "app/blocking/ListRule.h"
#include "app/numbers/NumberForms.h"

ToNationalForm NationalFormForLists(const NumberForms& forms);
