// The library's entry points: registration, unregistration, unloading and the class object of Engine.
#include "engine.h"

#include "com/server.h"

namespace {
const com::server::Library kLibrary({zaved::kLibidZaved, "Zaved", "66.0"},
                                    {com::server::Class::Of<zaved::Engine>(zaved::kClsidEngine, "zaved.Engine",
                                                                           zaved::kProgIdEngine, zaved::kIidEngine,
                                                                           "_Engine")});
}  // namespace

KESTROVA_COM_SERVER(kLibrary)
