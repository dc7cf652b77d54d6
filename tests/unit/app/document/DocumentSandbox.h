#pragma once

// A fresh home for one test: HOME and the XDG folders point into a new temporary
// folder inside the test home, so every test starts with an empty key store, no
// pictures folder and no data folder. A program folder beside it plays the
// installed program's folder.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace vz::test {

class TDocumentSandbox : public ::testing::Test {
protected:
    void SetUp() override {
        const QString base = qEnvironmentVariable("HOME");
        ASSERT_FALSE(base.isEmpty());
        QDir().mkpath(base);
        root_ = std::make_unique<QTemporaryDir>(base + "/sandbox-XXXXXX");
        ASSERT_TRUE(root_->isValid());
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            saved_[name] = qgetenv(name);
        home_ = root_->path() + "/home";
        QDir().mkpath(home_);
        qputenv("HOME", home_.toUtf8());
        qputenv("XDG_CONFIG_HOME", (home_ + "/.config").toUtf8());
        qputenv("XDG_DATA_HOME", (home_ + "/.local/share").toUtf8());
        programFolder_ = root_->path() + "/program/";
        work_ = root_->path() + "/work/";
        QDir().mkpath(programFolder_);
        QDir().mkpath(work_);
    }

    void TearDown() override {
        for (const auto& [name, value] : saved_)
            qputenv(name.c_str(), value);
    }

    std::unique_ptr<QTemporaryDir> root_;
    std::map<std::string, QByteArray> saved_;
    QString home_;
    QString programFolder_; // ends with "/"
    QString work_;          // a folder for the test's pictures, ends with "/"
};

} // namespace vz::test
