// A small in-process server for the tests: Greeter (IGreeter) and Plain (no interface).
#include "testserver.h"

#include "com/server.h"

namespace {

// Makes two classes, one that answers Greet and one that adds nothing to IUnknown, into a
// component library. The library is built from identifiers in testserver.h, which clients use too,
// and handed to KESTROVA_COM_SERVER at the end.
class Greeter : public IGreeter {
public:
    QString Greet(const QString& name) override { return QStringLiteral("Hello, ") + name; }
};

class Plain : public com::IUnknown { };

const com::server::Library
    kLibrary({testserver::kLibid, testserver::kTypeLibName, testserver::kTypeLibVersion},
             {com::server::Class::Of<Greeter>(testserver::kClsidGreeter, "ktestserver.Greeter",
                                              testserver::kProgIdGreeter, testserver::kIidGreeter, "IGreeter"),
              com::server::Class::Of<Plain>(testserver::kClsidPlain, "ktestserver.Plain", "", "", "")});

}  // namespace

KESTROVA_COM_SERVER(kLibrary)
