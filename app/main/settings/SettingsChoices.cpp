/*
 * Copies fields between TSettings and the two choice records of the setup windows. Each Apply
 * writes back only the fields its Of function read, so a round trip through one window leaves the
 * other window's fields and Port untouched.
 */
#include "app/main/settings/SettingsChoices.h"

GeneralChoices GeneralChoicesOf(const TSettings& s) {
    GeneralChoices c;
    c.AllowCloseX = s.AllowCloseX;
    c.Popup = s.Popup;
    c.SwitchPar = s.SwitchPar;
    c.Prefix = s.Prefix;
    c.PrefixNumber = s.PrefixNumber;
    c.PrefixBracket = s.PrefixBracket;
    c.MuteSound = s.MuteSound;
    return c;
}

void ApplyGeneralChoices(const GeneralChoices& c, TSettings& s) {
    s.AllowCloseX = c.AllowCloseX;
    s.Popup = c.Popup;
    s.SwitchPar = c.SwitchPar;
    s.Prefix = c.Prefix;
    s.PrefixNumber = c.PrefixNumber;
    s.PrefixBracket = c.PrefixBracket;
    s.MuteSound = c.MuteSound;
}

RemoteViewChoices RemoteViewChoicesOf(const TSettings& s) {
    RemoteViewChoices c;
    c.HttpEnabled = s.HttpEnabled;
    c.HttpRefreshEnabled = s.HttpRefreshEnabled;
    c.HttpRefreshTime = s.HttpRefreshTime;
    return c;
}

void ApplyRemoteViewChoices(const RemoteViewChoices& c, TSettings& s) {
    s.HttpEnabled = c.HttpEnabled;
    s.HttpRefreshEnabled = c.HttpRefreshEnabled;
    s.HttpRefreshTime = c.HttpRefreshTime;
}
