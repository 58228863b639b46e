#pragma once
// The parts of the settings that the setup windows take and hand back.
#include "app/main/settings/Settings.h"
#include "app/web/RemoteViewChoices.h"
#include "app/windows/GeneralChoices.h"

GeneralChoices GeneralChoicesOf(const TSettings& settings);
// Sets the seven general fields of `settings`; the others stay.
void ApplyGeneralChoices(const GeneralChoices& choices, TSettings& settings);

RemoteViewChoices RemoteViewChoicesOf(const TSettings& settings);
// Sets the three page-server fields of `settings`; the others stay.
void ApplyRemoteViewChoices(const RemoteViewChoices& choices, TSettings& settings);
