#pragma once

#include "Result.h"
#include "UpdateError.h"
#include "UpdateRelease.h"

#include <QByteArray>

#include <optional>
#include <vector>

// The release list served at the feed address: one UTF-8 JSON object, read strictly.
//
//   {"releases": [{"version": "1.2.0", "published": "2026-12-01T09:00:00Z",
//                  "url": "https://example.org/vernel_1.2.0_amd64.deb", "size": 123456,
//                  "signature": "<base64 of the 64-byte Ed25519 signature>",
//                  "notes": "plain text"}]}
//
// "signature" and "notes" may be left out; every other member is required, no other member is
// allowed, and a single bad release refuses the whole feed.
class UpdateFeed {
public:
    static constexpr qint64 maximumSize = 256 * 1024;
    static constexpr qint64 maximumDownloadSize = qint64(1) << 30;
    static constexpr qsizetype maximumNotesLength = 20000;

    static Result<UpdateFeed, UpdateError> parse(const QByteArray& document);

    const std::vector<UpdateRelease>& releases() const { return m_releases; }

    // The newest release strictly newer than `installed`, if any.
    std::optional<UpdateRelease> newestReleaseAfter(const UpdateVersion& installed) const;

private:
    std::vector<UpdateRelease> m_releases;
};
