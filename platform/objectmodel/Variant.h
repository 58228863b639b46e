#pragma once
// A variant of the types that cross the automation boundary: empty, 16-bit
// and 32-bit integers, and automation strings.
//
// A Variant is a plain record: a variant holding a string owns it, and
// ClearVariant frees it. VariantValue below is the owning C++ form for code
// that keeps one around.

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "platform/objectmodel/AutoString.h"
#include "platform/objectmodel/HResult.h"

namespace automation {

enum class VarType : std::uint16_t { Empty = 0, I2 = 2, I4 = 3, String = 8 };

struct Variant {
    VarType type = VarType::Empty;
    union {
        std::int16_t i2;
        std::int32_t i4;
        AutoString str;
    };
    Variant() : i4(0) {}
};

inline void ClearVariant(Variant& v) {
    if (v.type == VarType::String) FreeAutoString(v.str);
    v.type = VarType::Empty;
    v.i4 = 0;
}

inline Variant MakeI2(std::int16_t value) {
    Variant v;
    v.type = VarType::I2;
    v.i2 = value;
    return v;
}

inline Variant MakeI4(std::int32_t value) {
    Variant v;
    v.type = VarType::I4;
    v.i4 = value;
    return v;
}

// Takes ownership of s.
inline Variant MakeString(AutoString s) {
    Variant v;
    v.type = VarType::String;
    v.str = s;
    return v;
}

namespace detail {
// Whole-text decimal number, optional sign; nothing else accepted.
inline HRESULT ParseInteger(std::u16string_view text, std::int64_t& out) {
    std::string narrow;
    for (char16_t c : text) {
        if (c > 0x7F) return DISP_E_TYPEMISMATCH;
        narrow += static_cast<char>(c);
    }
    const char* first = narrow.data();
    const char* last = narrow.data() + narrow.size();
    if (first != last && *first == '+') ++first;
    if (first == last) return DISP_E_TYPEMISMATCH;
    const auto [end, ec] = std::from_chars(first, last, out);
    if (ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
    if (ec != std::errc() || end != last) return DISP_E_TYPEMISMATCH;
    return S_OK;
}

inline std::u16string DecimalText(std::int64_t value) {
    const std::string narrow = std::to_string(value);
    return std::u16string(narrow.begin(), narrow.end());
}
}  // namespace detail

// Converts src into a new variant of type `to` (src is left as it was).
// Integers narrow only when the value fits (else DISP_E_OVERFLOW); a string
// becomes an integer only when it is a whole decimal number (else
// DISP_E_TYPEMISMATCH); empty converts to 0 or to the empty string.
inline HRESULT ChangeVariantType(Variant& dst, const Variant& src, VarType to) {
    Variant result;
    std::int64_t number = 0;
    bool haveNumber = true;
    switch (src.type) {
        case VarType::Empty: number = 0; break;
        case VarType::I2: number = src.i2; break;
        case VarType::I4: number = src.i4; break;
        case VarType::String: haveNumber = false; break;
    }
    switch (to) {
        case VarType::Empty:
            break;
        case VarType::I2:
        case VarType::I4: {
            if (!haveNumber) {
                const HRESULT hr = detail::ParseInteger(AutoStringView(src.str), number);
                if (Failed(hr)) return hr;
            }
            if (to == VarType::I2) {
                if (number < std::numeric_limits<std::int16_t>::min() ||
                    number > std::numeric_limits<std::int16_t>::max())
                    return DISP_E_OVERFLOW;
                result = MakeI2(static_cast<std::int16_t>(number));
            } else {
                if (number < std::numeric_limits<std::int32_t>::min() ||
                    number > std::numeric_limits<std::int32_t>::max())
                    return DISP_E_OVERFLOW;
                result = MakeI4(static_cast<std::int32_t>(number));
            }
            break;
        }
        case VarType::String: {
            AutoString s = haveNumber ? (src.type == VarType::Empty ? AllocAutoString(u"")
                                                                    : AllocAutoString(detail::DecimalText(number)))
                                      : AllocAutoString(AutoStringView(src.str));
            if (s == nullptr) return E_OUTOFMEMORY;
            result = MakeString(s);
            break;
        }
        default:
            return DISP_E_TYPEMISMATCH;
    }
    dst = result;
    return S_OK;
}

// Owning form: clears its variant when it goes.
class VariantValue {
public:
    VariantValue() = default;
    explicit VariantValue(Variant v) : v_(v) {}
    ~VariantValue() { ClearVariant(v_); }
    VariantValue(VariantValue&& other) noexcept : v_(std::exchange(other.v_, Variant{})) {}
    VariantValue& operator=(VariantValue&& other) noexcept {
        if (this != &other) {
            ClearVariant(v_);
            v_ = std::exchange(other.v_, Variant{});
        }
        return *this;
    }
    VariantValue(const VariantValue&) = delete;
    VariantValue& operator=(const VariantValue&) = delete;

    const Variant& Get() const { return v_; }
    // For a call that fills a variant: clears the old value first.
    Variant* Out() {
        ClearVariant(v_);
        return &v_;
    }

private:
    Variant v_;
};

}  // namespace automation
