// qv_app_App and qv_app_AppDevice on the real host main loop, with the scripted platform and the
// recording OpenGL: the roots CreateAppDevice fills, event forwarding, renderDevice around the
// render hooks, the default font before OnCreate, and the forwarding functions.
#include "framework/app.h"
#include "framework/app_device.h"

#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "host/graphics_device.h"
#include "host/input.h"
#include "host/program_entry.h"
#include "runtime/collector.h"
#include "tests/support/recording_gl.h"
#include "tests/support/scripted_platform.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

// Instances are numbered so that a test can tell its own application's destruction from that of
// an application left over by an earlier test.
int nextAppId = 1;
std::set<int> destroyedApps;

// Counts each hook and notes what the framework globals looked like inside it.
class CountingApp : public qv_app_App {
 public:
  CountingApp() : id(nextAppId++) {
    rootsNullAtConstruction = graphicsContext == nullptr && appDevice == nullptr;
  }
  ~CountingApp() override { destroyedApps.insert(id); }

  int OnCreate() override { return note("create"); }
  int OnUpdate() override { return note("update"); }
  int OnSuspend() override { return note("suspend"); }
  int OnResume() override { return note("resume"); }
  int OnRender() override { return note("render"); }
  int OnSecondaryRender() override { return note("secondary"); }

  int id;
  std::map<std::string, int> counts;
  std::map<std::string, bool> renderDeviceSet;  // renderDevice was the host's device in the hook
  bool rootsNullAtConstruction = false;
  std::function<void()> onCreate;

 private:
  int note(const std::string& hook) {
    counts[hook] += 1;
    renderDeviceSet[hook] = renderDevice != nullptr && renderDevice == appDevice->GraphicsDevice();
    if (hook == "create" && onCreate) onCreate();
    return 0;
  }
};

// The source folder holds data/vexo_font.png, the default font.
class AppFramework : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    previousDir_ = cwd;
    ASSERT_EQ(chdir(HURLBANE_SOURCE_DIR), 0);
    InitFrameworkGlobals();
    app = new CountingApp;
  }
  void TearDown() override {
    InitFrameworkGlobals();
    hostApp = nullptr;
    hostRunLoop = nullptr;
    EXPECT_EQ(chdir(previousDir_.c_str()), 0);
  }

  ScriptedPlatform platform;
  RecordingGl gl;
  CountingApp* app = nullptr;

 private:
  std::string previousDir_;
};

TEST_F(AppFramework, CreateAppDeviceFillsTheRoots) {
  EXPECT_TRUE(app->rootsNullAtConstruction);
  EXPECT_EQ(app->CreateAppDevice(), app);

  ASSERT_NE(appDevice.get(), nullptr);
  EXPECT_EQ(appDevice->app.get(), app);
  EXPECT_EQ(hostApp, appDevice.get());
  EXPECT_NE(hostRunLoop, nullptr);
  ASSERT_NE(graphicsContext.get(), nullptr);
  EXPECT_EQ(graphicsContext->device.get(), appDevice->GraphicsDevice());
  EXPECT_EQ(inputDevice.get(), appDevice->InputDevice());
  EXPECT_EQ(audioDevice.get(), appDevice->AudioDevice());
  EXPECT_EQ(renderDevice.get(), nullptr);
}

// The app is reachable only through the app device's field: whole collector cycles keep it.
TEST_F(AppFramework, AppDeviceKeepsTheApplicationAlive) {
  int id = app->id;
  app->CreateAppDevice();
  for (int step = 0; step < 1000; ++step) gc_collect_step();
  EXPECT_EQ(destroyedApps.count(id), 0u);
  EXPECT_EQ(appDevice->app.get(), app);
}

TEST_F(AppFramework, EventsReachTheHooksWithRenderDeviceOnlyWhileRendering) {
  bool fontReadyAtCreate = false;
  app->onCreate = [&] {
    fontReadyAtCreate = graphicsContext->font != nullptr && graphicsContext->firstChar == 32;
    qv_app_SetUpdateRate(60);
  };
  app->CreateAppDevice();
  platform.ScheduleWindow(0.5, true, false);
  platform.ScheduleWindow(0.6, true, true);
  platform.ScheduleWindow(1.0, false, true);
  hostRunLoop();

  EXPECT_TRUE(fontReadyAtCreate) << "the default font is set up before OnCreate";
  EXPECT_EQ(app->counts["create"], 1);
  EXPECT_EQ(app->counts["suspend"], 1);
  EXPECT_EQ(app->counts["resume"], 1);
  EXPECT_EQ(app->counts["secondary"], 0);
  EXPECT_GT(app->counts["update"], 40);
  EXPECT_EQ(app->counts["render"], platform.swapCount);
  for (const char* hook : {"create", "update", "suspend", "resume"}) {
    EXPECT_FALSE(app->renderDeviceSet[hook]) << hook;
  }
  EXPECT_TRUE(app->renderDeviceSet["render"]);
  EXPECT_EQ(renderDevice.get(), nullptr);
}

TEST_F(AppFramework, SecondaryRenderIsBracketedLikeRender) {
  app->CreateAppDevice();
  appDevice->SyncWindowSize();
  appDevice->OnSecondaryRender();
  EXPECT_EQ(app->counts["secondary"], 1);
  EXPECT_TRUE(app->renderDeviceSet["secondary"]);
  EXPECT_EQ(renderDevice.get(), nullptr);
}

TEST_F(AppFramework, ForwardingFunctionsReachTheDevices) {
  app->CreateAppDevice();
  platform.now = 2.0;
  qv_app_SetUpdateRate(60);
  EXPECT_EQ(appDevice->updateRate, 60);
  EXPECT_DOUBLE_EQ(appDevice->nextUpdate, 2.0 + 1.0 / 60);

  platform.now = 1.9999;
  EXPECT_EQ(qv_app_ElapsedMillis(), 1999);

  EXPECT_EQ(qv_input_IsKeyDown(37), 0);
  appDevice->InputDevice()->PressKey(37);
  EXPECT_EQ(qv_input_IsKeyDown(37), 1);
}

}  // namespace
