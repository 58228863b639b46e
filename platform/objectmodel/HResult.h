#pragma once
// Result codes of the object model's calls: 0 and 1 succeed, values with
// the top bit set fail. The values are the customary ones, so a code printed
// in a message can be looked up.

#include <cstdint>
#include <cstdio>
#include <string>

namespace automation {

using HRESULT = std::int32_t;

constexpr HRESULT MakeFailure(std::uint32_t code) { return static_cast<HRESULT>(code); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeFailure(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = MakeFailure(0x80004002u);
inline constexpr HRESULT E_POINTER = MakeFailure(0x80004003u);
inline constexpr HRESULT E_FAIL = MakeFailure(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = MakeFailure(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = MakeFailure(0x80070057u);

inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeFailure(0x80020001u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeFailure(0x80020003u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeFailure(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeFailure(0x80020006u);
inline constexpr HRESULT DISP_E_OVERFLOW = MakeFailure(0x8002000Au);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeFailure(0x8002000Eu);

inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeFailure(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeFailure(0x80040111u);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = MakeFailure(0x80040200u);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeFailure(0x80040202u);

// Self-registration: the type library step or the class step failed.
inline constexpr HRESULT SELFREG_E_TYPELIB = MakeFailure(0x80040200u);
inline constexpr HRESULT SELFREG_E_CLASS = MakeFailure(0x80040201u);

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

// The code as it is usually written in messages: 0x80020003.
inline std::string HResultText(HRESULT hr) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
    return buffer;
}

}  // namespace automation
