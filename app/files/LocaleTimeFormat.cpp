#include "app/files/LocaleTimeFormat.h"

namespace {

bool IsSeparator(QChar c) { return c.isSpace() || c == u','; }

// The end of the zone field that starts at `begin`, or -1 when none starts
// there.
qsizetype ZoneEnd(const QString& format, qsizetype begin) {
    qsizetype end = begin;
    while (end < format.size() && format[end] == u't') ++end;
    return end > begin ? end : -1;
}

}  // namespace

QString TimeFormatWithoutZone(const QString& format) {
    QString out = format;
    bool quoted = false;
    for (qsizetype i = 0; i < out.size();) {
        if (out[i] == u'\'') {
            quoted = !quoted;
            ++i;
            continue;
        }
        const qsizetype zoneEnd = quoted ? -1 : ZoneEnd(out, i);
        if (zoneEnd < 0) {
            ++i;
            continue;
        }
        qsizetype begin = i;
        qsizetype end = zoneEnd;
        if (begin > 0 && end < out.size() &&
            ((out[begin - 1] == u'(' && out[end] == u')') || (out[begin - 1] == u'[' && out[end] == u']'))) {
            --begin;
            ++end;
        }
        // The separator goes with the zone: the one before it, or the one
        // after it when the zone opens the format.
        qsizetype before = begin;
        while (before > 0 && IsSeparator(out[before - 1])) --before;
        if (before > 0) {
            begin = before;
        } else {
            while (end < out.size() && IsSeparator(out[end])) ++end;
        }
        out.remove(begin, end - begin);
        i = begin;
    }
    return out;
}
