/*
 * Holds one ListWatcher per list file, polls both and passes them the country function together.
 * It screens a call by combining the facts both lists give with the caller's three flags.
 */
#include "app/blocking/CallBlocking.h"

CallBlocking::CallBlocking(const std::string& folder, ToNationalForm toNational, ListWatcher::Report report)
    : block_(folder + kBlockListFile, toNational, report), allow_(folder + kAllowListFile, toNational, report) {}

void CallBlocking::Poll() {
    block_.Poll();
    allow_.Poll();
}

void CallBlocking::SetToNationalForm(const ToNationalForm& toNational) {
    block_.SetToNationalForm(toNational);
    allow_.SetToNationalForm(toNational);
}

Screening CallBlocking::Screen(std::string_view number, bool lineInUse, bool phoneBookNames, bool contactNames,
                               const BlockingSettings& settings) const {
    // The four fields set below overwrite whatever FactsOfNumber left in them.
    ScreeningFacts facts = FactsOfNumber(number, allow_.Rules(), block_.Rules());
    facts.lineInUse = lineInUse;
    facts.phoneBookNames = phoneBookNames;
    facts.contactNames = contactNames;
    facts.allowListUnreadable = allow_.Unreadable();
    return ScreenIncomingCall(facts, settings);
}
