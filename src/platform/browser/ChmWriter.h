#pragma once
// Writes the smallest compiled help file a reader takes: the file header, one directory chunk
// listing every object, and the objects stored uncompressed one after another. Enough for the
// program's own help file, made at build time, and for tests of the help window; no compression,
// no search index.

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace web {

class TChmWriter {
public:
    // `path` starts with "/"; `data` is stored as it is.
    TChmWriter& Add(std::string path, std::string data)
    {
        objects_.emplace_back(std::move(path), std::move(data));
        return *this;
    }
    // The system record naming the contents file (0), the index file (1) and the default topic (2).
    TChmWriter& System(const std::string& contents, const std::string& index, const std::string& topic)
    {
        std::string system;
        Put32(system, 3);
        for (const auto& [code, text] : {std::pair{0, contents}, std::pair{1, index}, std::pair{2, topic}}) {
            if (text.empty())
                continue;
            Put16(system, static_cast<uint16_t>(code));
            Put16(system, static_cast<uint16_t>(text.size() + 1));
            system += text;
            system += '\0';
        }
        return Add("/#SYSTEM", system);
    }

    bool Save(const std::string& file) const
    {
        constexpr uint32_t kItsfLength = 0x60;
        constexpr uint32_t kItspLength = 0x54;
        constexpr uint32_t kBlock = 0x1000;
        constexpr uint32_t kPmglLength = 0x14;

        std::string entries;
        std::string content;
        for (const auto& [path, data] : objects_) {
            PutEncInt(entries, path.size());
            entries += path;
            PutEncInt(entries, 0);  // uncompressed section
            PutEncInt(entries, content.size());
            PutEncInt(entries, data.size());
            content += data;
        }
        if (entries.size() + kPmglLength > kBlock)
            return false;

        std::string chunk = "PMGL";
        Put32(chunk, static_cast<uint32_t>(kBlock - kPmglLength - entries.size()));  // free space
        Put32(chunk, 0);
        Put32(chunk, 0xFFFFFFFF);  // no previous chunk
        Put32(chunk, 0xFFFFFFFF);  // no next chunk
        chunk += entries;
        chunk.resize(kBlock, '\0');

        std::string itsp = "ITSP";
        Put32(itsp, 1);
        Put32(itsp, kItspLength);
        Put32(itsp, 10);
        Put32(itsp, kBlock);
        Put32(itsp, 2);
        Put32(itsp, 1);  // index depth: directory chunks only
        Put32(itsp, 0xFFFFFFFF);  // no index chunk
        Put32(itsp, 0);  // the first directory chunk
        Put32(itsp, 0xFFFFFFFF);
        Put32(itsp, 1);  // one chunk
        Put32(itsp, 0);
        Put32(itsp, 0x409);
        itsp.append(32, '\0');

        const uint64_t dirOffset = kItsfLength;
        const uint64_t dirLength = itsp.size() + chunk.size();
        std::string itsf = "ITSF";
        Put32(itsf, 3);
        Put32(itsf, kItsfLength);
        Put32(itsf, 1);
        Put32(itsf, 0);
        Put32(itsf, 0x409);
        itsf.append(32, '\0');
        Put64(itsf, 0);  // the unused header section
        Put64(itsf, 0);
        Put64(itsf, dirOffset);
        Put64(itsf, dirLength);
        Put64(itsf, dirOffset + dirLength);  // content
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << itsf << itsp << chunk << content;
        return static_cast<bool>(out.flush());
    }

private:
    static void Put16(std::string& s, uint16_t v)
    {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8);
    }
    static void Put32(std::string& s, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    static void Put64(std::string& s, uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    // Seven bits a byte, most significant first, the high bit set on all but the last.
    static void PutEncInt(std::string& s, uint64_t v)
    {
        char groups[10];
        int n = 0;
        do {
            groups[n++] = static_cast<char>(v & 0x7F);
            v >>= 7;
        } while (v != 0);
        while (n-- > 0)
            s += static_cast<char>(groups[n] | (n > 0 ? 0x80 : 0));
    }

    std::vector<std::pair<std::string, std::string>> objects_;
};

} // namespace web
