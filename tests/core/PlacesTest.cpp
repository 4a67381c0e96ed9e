// Where the program keeps its files, portable or installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "../support/TempFolder.h"
#include "core/CommSettingsFile.h"
#include "core/Places.h"

namespace varnox::testing {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts back what was there.
class ScopedVariable {
public:
    // Only the pointer to the name is kept, so the name must outlive this object; every use here
    // passes a string literal. The old value is read before the new one is set, and an unset
    // variable leaves m_old empty.
    ScopedVariable(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        set(value);
    }
    // Puts back the value saved at construction, or unsets the variable if it had none. Nested
    // objects for the same name therefore restore in reverse order of construction.
    ~ScopedVariable() { set(m_old); }
    // A copy would restore the same variable a second time when it is destroyed.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // The 1 tells setenv to overwrite an existing value, and nullopt removes the variable
    // altogether.
    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(m_name, value->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }

    const char* m_name;
    std::optional<std::string> m_old;
};

// Members are built in declaration order: root before the paths made from it, and home before HOME
// points at it. Unsetting both XDG variables makes the user folders fall back to HOME. Destruction
// runs in reverse, so the variables are restored before the temporary folders go.
class PlacesTest : public ::testing::Test {
protected:
    TempFolder root;
    fs::path bin = root.path() / "usr" / "bin";
    fs::path shared = root.path() / "usr" / "share" / "varnox";
    TempFolder home;
    ScopedVariable homeVariable{"HOME", home.path().string()};
    ScopedVariable configVariable{"XDG_CONFIG_HOME", std::nullopt};
    ScopedVariable dataVariable{"XDG_DATA_HOME", std::nullopt};

    // Only the program folder is made here; each test adds the support or shared folders that
    // choose its layout.
    void SetUp() override { fs::create_directories(bin); }
};

struct LayoutCase {
    const char* name;
    bool supportBeside;
    bool sharedFolder;
    bool installed;
};

class Layout : public PlacesTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layout, IsInstalledOnlyWithSharedDataAndNoSupportBeside) {
    // An upper-case SUPPORT folder still counts as support beside the program, as the "both" case
    // expects.
    if (GetParam().supportBeside) fs::create_directories(bin / "SUPPORT");
    if (GetParam().sharedFolder) fs::create_directories(shared);
    // shared is the share/varnox folder next to the bin folder, under the same root.
    EXPECT_EQ(core::Places::forExecutableFolder(bin).isInstalled(), GetParam().installed);
}

// The lambda names each instance after its case, so a failure reads as, for example,
// Places/Layout.IsInstalled.../both.
INSTANTIATE_TEST_SUITE_P(Places, Layout,
                         ::testing::Values(LayoutCase{"bare_folder", false, false, false},
                                           LayoutCase{"support_beside", true, false, false},
                                           LayoutCase{"both", true, true, false},
                                           LayoutCase{"installed", false, true, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(PlacesTest, PortableKeepsEverythingInTheProgramFolder) {
    fs::create_directories(bin / "support");
    const core::Places places = core::Places::forExecutableFolder(bin);
    EXPECT_EQ(places.commSettingsFile(), bin / "support" / "RSPort.cfg");
    EXPECT_EQ(places.portsFolder(), bin / "support" / "ports");
    EXPECT_EQ(places.developmentFolder("TAV51"), bin / "TAV51");
    EXPECT_EQ(places.codeTextFile("FaultErrCodes.txt"), bin / "support" / "FaultErrCodes.txt");
    EXPECT_EQ(places.helpFolder(), bin / "Help");
    EXPECT_EQ(places.dataFolder(), bin / "support");
    EXPECT_EQ(places.documentsFolder(), bin);
}

TEST_F(PlacesTest, InstalledKeepsTheUsersFilesInTheirConfigurationFolder) {
    fs::create_directories(shared / "Support");
    const fs::path user = home.path() / ".config" / "varnox";
    const core::Places places = core::Places::forExecutableFolder(bin);
    EXPECT_EQ(places.commSettingsFile(), user / "RSPort.cfg");
    EXPECT_EQ(places.portsFolder(), user / "ports");
    EXPECT_EQ(places.developmentFolder("TAV51"), user / "TAV51");
    EXPECT_EQ(places.helpFolder(), shared / "Help");
    EXPECT_EQ(places.dataFolder(), home.path() / ".local" / "share" / "varnox");
    EXPECT_EQ(places.documentsFolder(), home.path());

    // The shipped code texts serve until the user keeps a copy of their own.
    EXPECT_EQ(places.codeTextFile("FaultErrCodes.txt"), shared / "Support" / "FaultErrCodes.txt");
    fs::create_directories(user);
    // The user's copy has a lower-case name but is still found for "FaultErrCodes.txt", so this
    // lookup ignores case.
    writeFile(user / "faulterrcodes.txt", "");
    EXPECT_EQ(places.codeTextFile("FaultErrCodes.txt"), user / "faulterrcodes.txt");
}

TEST_F(PlacesTest, UserFoldersFollowAbsoluteXdgVariables) {
    {
        // The inner block restores both variables before the relative values below are set.
        const ScopedVariable config("XDG_CONFIG_HOME", (root.path() / "cfg").string());
        const ScopedVariable data("XDG_DATA_HOME", (root.path() / "data").string());
        EXPECT_EQ(core::userConfigFolder(), root.path() / "cfg" / "varnox");
        EXPECT_EQ(core::userDataFolder(), root.path() / "data" / "varnox");
    }
    // Relative ones are ignored, as the base directory rules say.
    const ScopedVariable config("XDG_CONFIG_HOME", "relative/cfg");
    const ScopedVariable data("XDG_DATA_HOME", "relative/data");
    // A relative value counts as unset, so the folders come from HOME, which the fixture points at
    // home.
    EXPECT_EQ(core::userConfigFolder(), home.path() / ".config" / "varnox");
    EXPECT_EQ(core::userDataFolder(), home.path() / ".local" / "share" / "varnox");
}

TEST_F(PlacesTest, ANewUserGetsTheDefaultSettingsAndAnOldOneKeepsTheirs) {
    const fs::path file = home.path() / "cfg" / "varnox" / "RSPort.cfg";
    // Neither cfg nor varnox exists yet, and the file is still written and read back, so the call
    // makes the missing folders itself.
    core::createCommSettingsIfMissing(file);
    EXPECT_EQ(readFile(file), "1,9600\r\n");

    writeFile(file, "3,19200\r\n");
    // The second call finds the file present and leaves the user's 3,19200 unchanged.
    core::createCommSettingsIfMissing(file);
    EXPECT_EQ(readFile(file), "3,19200\r\n");
}

}  // namespace
}  // namespace varnox::testing
