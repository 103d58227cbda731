// A system object whose named paths all lie in a temporary folder, for the
// tests of the system object's services and of the managers it makes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/tests/TestSupport.h"
#include "services/system/SysTextImpl.h"
#include "services/system/SystemMImpl.h"
#include "tarnc.h"

namespace vtest {

inline std::u16string U16(const std::string& utf8) { return sys::Wide(utf8); }
inline std::string U8(const char16_t* text) { return sys::Utf8(text ? text : u""); }

class SysFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_tmp.Path().empty());
    GetGPAdr();
    InitGPPtrs();
    m_env.home = m_tmp / "home";
    m_env.configHome = m_tmp / "config";
    m_env.dataHome = m_tmp / "data";
    m_env.programFile = m_tmp / "prefix/bin/velmora";
    vplat::MakeFolder(m_env.home + "/Desktop", true);
    vplat::MakeFolder(m_env.configHome, true);
    vplat::MakeFolder(m_tmp / "prefix/bin", true);
    CSystemM::SetFolderEnv(&m_env);
  }
  void TearDown() override {
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
    CSystemM::SetFolderEnv(nullptr);
    InitGPPtrs();
  }

  // The system object with its managers, over the temporary folders.
  IMObject* Start() {
    InitConApp();
    return pgp[hSystemM];
  }
  static IMObject* Sys() { return pgp[hSystemM]; }
  static std::string NamedPath(const char16_t* name) {
    MSGS_SysGetNamedPath r{name, nullptr};
    return U8(static_cast<const char16_t*>(Sys()->Msg(MSG_SysGetNamedPath, MpPtr(&r))));
  }
  std::string Tmp(const std::string& name) const { return m_tmp / name; }

  TempDir m_tmp;
  vplat::FolderEnv m_env;
};

}  // namespace vtest
