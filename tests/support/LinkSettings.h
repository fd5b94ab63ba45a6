#pragma once
// The unit-level link settings as the tests expect them (">>> " links on, the default URL
// characters) for as long as the guard lives; the values before are put back afterwards.

#include "editors/heFountain.h"

namespace testsupport {

class LinkSettingsGuard {
public:
    LinkSettingsGuard() : savedGt3_(orrelin::NodeLinkGt3Enabled), savedUrlChars_(orrelin::UrlChars)
    {
        orrelin::NodeLinkGt3Enabled = true;
        orrelin::UrlChars = orrelin::DefaultUrlChars();
    }
    ~LinkSettingsGuard()
    {
        orrelin::NodeLinkGt3Enabled = savedGt3_;
        orrelin::UrlChars = savedUrlChars_;
    }
    LinkSettingsGuard(const LinkSettingsGuard&) = delete;
    LinkSettingsGuard& operator=(const LinkSettingsGuard&) = delete;

private:
    bool savedGt3_;
    orrelin::TByteSet savedUrlChars_;
};

} // namespace testsupport
