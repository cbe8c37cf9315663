// Widgets across the plug-in boundary: a plug-in's own copies of the interface object run on an object the host
// made and reach the host's managers through its scope, and a plug-in's panel is an interface object the host
// can message.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/plugin_folder.h"
#include "core/global_scope.h"
#include "core/sound_fx_manager.h"
#include "core/undo_action.h"
#include "core/undo_manager.h"
#include "interface_object.h"
#include "plugin_interface.h"
#include "ravo_plugin.h"

namespace {

// A host object's parent that keeps the states it was told.
class HeardStates : public cInterfaceObject
{
public:
    HeardStates() : cInterfaceObject(nullptr) {}
    // Handles the message itself and passes nothing on to the base. The parameter carries the
    // address of the new state, so null is skipped and the value is copied during the call instead
    // of keeping the pointer.
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override
    {
        if (message == MSG_STATE_CHANGED && parameter) {
            senders.push_back(sender);
            states.push_back(*reinterpret_cast<const int32_t*>(parameter));
        }
    }
    // Filled together with states: the same index in both belongs to one message.
    std::vector<cInterfaceObject*> senders;
    std::vector<int32_t> states;
};

class WidgetBoundary : public ::testing::Test
{
protected:
    // RTLD_NOW makes an unresolved symbol fail here and not at the first call, and RTLD_LOCAL
    // keeps the library's symbols from serving other libraries. A failure is recorded but doesn't
    // end the test, so callers must check for null.
    void* Open(const std::string& file)
    {
        void* library = dlopen(TestPluginLibrary(file).c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(library, nullptr) << dlerror();
        if (library)
            libraries_.push_back(library);
        return library;
    }
    void TearDown() override
    {
        // Actions the plug-in recorded run the plug-in's code: they go before it does.
        if (GetGlobalScope().undoManager)
            GetGlobalScope().undoManager->Clear();
        for (void* library : libraries_)
            dlclose(library);
    }
    std::vector<void*> libraries_;
};

TEST_F(WidgetBoundary, APluginsCopiesRunOnTheHostsObjectThroughTheScope)
{
    GlobalScope& scope = GetGlobalScope();
    auto undo = std::make_unique<UndoManager>();
    // The plug-in is given only the scope and the object, so the managers have to be in the scope
    // before it runs.
    scope.undoManager = undo.get();
    auto sounds = std::make_unique<SoundFXManager>();
    sounds->Enable(true);
    scope.interfaceSounds = sounds.get();

    void* library = Open("testplugin.so");
    ASSERT_NE(library, nullptr);
    using WidgetsFunction = int32_t (*)(GlobalScope*, cInterfaceObject*);
    auto run = reinterpret_cast<WidgetsFunction>(dlsym(library, "TestPluginWidgets"));
    ASSERT_NE(run, nullptr) << dlerror();

    HeardStates parent;
    cInterfaceObject object(&parent);
    // The two flags make one change of state leave a trace in both managers, an undo action and a
    // click.
    object.flags = OBJ_UNDOABLE_STATE | OBJ_CLICK_SOUND;
    object.state = 1;
    // Read before the run, which takes exactly one id: the plug-in must return this number and
    // leave the counter one higher.
    const uint32_t nextId = scope.focusManager.nextId;
    EXPECT_EQ(run(&scope, &object), static_cast<int32_t>(nextId)) << "the host's focus manager gave the id";
    EXPECT_EQ(scope.focusManager.nextId, nextId + 1);
    EXPECT_EQ(object.state, 2);
    EXPECT_EQ(parent.states, (std::vector<int32_t>{2}));
    EXPECT_EQ(parent.senders, (std::vector<cInterfaceObject*>{&object}));
    EXPECT_EQ(sounds->pending, SFX_CLICK) << "asked of the host's interface sounds";
    EXPECT_TRUE(object.HasFlags(OBJ_DISABLED)) << "the host object's own handler took the message";
    // Ends the test if it fails, because the next line reads the first action.
    ASSERT_EQ(undo->count, 1);
    EXPECT_STREQ(undo->actions[0]->GetName(), "Object Set State Action");

    undo->Undo(); // the plug-in's action, on the host's object
    EXPECT_EQ(object.state, 1);
    // Undoing tells the parent too, so the old state 1 follows the 2 it heard before.
    EXPECT_EQ(parent.states, (std::vector<int32_t>{2, 1}));
    // Drops the action while the library is still open. TearDown won't do it, since it finds no
    // manager in the scope after the next line.
    undo->Clear();
    // Both managers belong to this test and die with it, so the global scope must not keep their
    // addresses.
    scope.undoManager = nullptr;
    scope.interfaceSounds = nullptr;
}

TEST_F(WidgetBoundary, APanelIsAnInterfaceObjectMadeBeforeTheScopeWasHandedOver)
{
    void* library = Open("spy_alpha.so");
    ASSERT_NE(library, nullptr);
    auto send = reinterpret_cast<SendMessagePluginFunction>(dlsym(library, "SendMessagePlugin"));
    ASSERT_NE(send, nullptr) << dlerror();
    cRavoPlugin* panel = nullptr;
    // The plug-in answers by writing through the address passed as the first parameter. Nothing
    // here hands it a scope first.
    send(PLUGIN_MSG_GET_OBJECT, reinterpret_cast<uintptr_t>(&panel), 0);
    ASSERT_NE(panel, nullptr);
    // Without a scope there is no focus manager to give an id, so the panel keeps the value for
    // none.
    EXPECT_EQ(panel->objectId, kNoObjectId);
    EXPECT_STREQ(panel->GetName(), "Alpha");
    cInterfaceObject host(nullptr);
    SendMessage(&host, panel, MSG_SET_DISABLED, 1);
    EXPECT_TRUE(panel->HasFlags(OBJ_DISABLED)) << "the plug-in's copy of the base handler";
    // Nothing is compared: the call only has to return, on a disabled panel in a library without a
    // scope.
    panel->Render(12, 34);
    SendMessage(&host, panel, MSG_SET_DISABLED, 0);
    EXPECT_FALSE(panel->HasFlags(OBJ_DISABLED));
}

} // namespace
