#pragma once
// The test component server ktestserver: what its clients know of it.
#include "com/com.h"

#include <QString>

namespace testserver {
inline constexpr const char* kLibid = "{0C6E1B70-5D2A-4E61-9B3F-2A7C8D9E0F01}";
inline constexpr const char* kTypeLibName = "KTestServer";
inline constexpr const char* kTypeLibVersion = "1.5";
inline constexpr const char* kClsidGreeter = "{0C6E1B70-5D2A-4E61-9B3F-2A7C8D9E0F02}";
inline constexpr const char* kIidGreeter = "{0C6E1B70-5D2A-4E61-9B3F-2A7C8D9E0F03}";
inline constexpr const char* kProgIdGreeter = "ktestserver.Greeter";
// A class with no interface of its own.
inline constexpr const char* kClsidPlain = "{0C6E1B70-5D2A-4E61-9B3F-2A7C8D9E0F04}";
}  // namespace testserver

class IGreeter : public com::IUnknown {
public:
    virtual QString Greet(const QString& name) = 0;
};
