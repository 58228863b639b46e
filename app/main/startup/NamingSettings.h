#pragma once
// integrations.ini's [Numbers] and [Contacts] values as the number
// comparison and the address books take them.
#include "app/contacts/ContactSettings.h"
#include "app/integrations/IntegrationSettings.h"
#include "app/numbers/NumberSettings.h"

inline NumberSettings NumbersOf(const IntegrationSettings& settings) { return NumberSettings{settings.NumbersCountry}; }

inline ContactSettings ContactsOf(const IntegrationSettings& settings) {
    return ContactSettings{settings.ContactsVCardFile, settings.CardDavUrl, settings.CardDavUser,
                           settings.CardDavPassword, settings.CardDavMinutes};
}
