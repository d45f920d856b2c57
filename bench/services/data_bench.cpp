// Times the data services on 100 MB inputs next to the command-line tools
// doing the same job on the same files, and prints each ratio (ours / tool).
//   qv_data_bench [FOLDER [NAME...]]   (default: the system's temporary folder;
//                                        NAME: sha1 aes sqlite zip, default all)
// Each side runs twice and keeps its better time, so a busy machine skews
// both sides alike. The working files are removed at the end.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/best_time.h"
#include "platform/process.h"
#include "services/crypto/aes_file.h"
#include "services/sqlite/database.h"
#include "services/crypto/digest.h"
#include "services/zip/unzipper.h"
#include "services/zip/zipper.h"

namespace {

using qv_bench::best_seconds;

// Writes one repeatable sample file into a fresh temporary folder, then runs the chosen benchmarks
// on it; the SQLite one builds its own table instead. Each benchmark times calls into the services
// and the matching command-line tool through best_seconds, then prints a line with both times and
// their ratio. Later steps read files that earlier ones left in the folder, such as the sealed
// file that decryption opens, so the order within a benchmark matters. The folder is deleted once
// all chosen benchmarks have returned.
constexpr size_t file_bytes = 100u << 20;
constexpr int table_rows = 100000;
constexpr int table_columns = 10;
// Fixed key and IV for openssl: it gets them raw, without its own derivation.
constexpr char openssl_key[] = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
constexpr char openssl_iv[] = "0f0e0d0c0b0a09080706050403020100";

// Waits for the program to end, so a tool's time includes starting its process. A failed run is
// reported on stderr and the benchmark carries on.
void tool(const std::string& program, const std::vector<std::string>& arguments) {
  if (!runAndWait(program, arguments, "")) std::fprintf(stderr, "could not run %s\n", program.c_str());
}

// A ratio below 1 means the service was faster: 0.5 s against 1.0 s prints 0.50.
void report(const char* what, double ours, double theirs, const char* against) {
  std::printf("%-28s %8.3f s   %-22s %8.3f s   ratio %5.2f\n", what, ours, against, theirs, ours / theirs);
}

// Text-like content, so that compression has real work to do.
void write_sample(const std::string& path) {
  static const char* words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel",
                                "india", "juliet", "kilo", "lima", "mike", "november", "oscar", "papa"};
  std::ofstream out(path, std::ios::binary);
  // A fixed seed gives the same sample on every run. It must not be zero, since the xor-and-shift
  // steps below would then yield zero forever.
  uint32_t x = 2463534242u;
  std::string line;
  size_t written = 0;
  while (written < file_bytes) {
    line.clear();
    for (int w = 0; w < 12; ++w) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      line += words[x & 15];
      // The low four bits pick the word and higher bits decide on a number, so about one word in
      // seven gets digits after it, which makes the text less repetitive.
      line += (x >> 8) % 7 == 0 ? std::to_string(x % 100000) : std::string();
      line += ' ';
    }
    line += '\n';
    // The last line is cut short so that the file is exactly file_bytes long.
    size_t n = std::min(line.size(), file_bytes - written);
    out.write(line.data(), std::streamsize(n));
    written += n;
  }
}

void bench_sha1(const std::string& sample) {
  sha1_digest d;
  double ours = best_seconds([&] { sha1_of_file(sample, d); });
  double theirs = best_seconds([&] { tool("sha1sum", {sample}); });
  report("SHA-1 of 100 MB", ours, theirs, "sha1sum");
}

void bench_aes(const std::string& sample, const std::string& folder) {
  std::string sealed = folder + "/sealed", opened = folder + "/opened";
  // Encryption has to come first: decryption reads the sealed file it leaves. The openssl pair
  // below depends on its own output in the same way, and so does the HMAC run.
  double enc = best_seconds([&] { aes_encrypt_file(sample, sealed, "bench key"); });
  double dec = best_seconds([&] { aes_decrypt_file(sealed, opened, "bench key"); });
  std::string tool_sealed = folder + "/tool_sealed", tool_opened = folder + "/tool_opened";
  double tool_enc = best_seconds([&] {
    tool("openssl", {"enc", "-aes-256-cbc", "-K", openssl_key, "-iv", openssl_iv, "-in", sample, "-out", tool_sealed});
  });
  double tool_dec = best_seconds([&] {
    tool("openssl",
         {"enc", "-d", "-aes-256-cbc", "-K", openssl_key, "-iv", openssl_iv, "-in", tool_sealed, "-out", tool_opened});
  });
  // The file format also carries an HMAC-SHA-256 of the whole ciphertext,
  // which openssl enc does not make: the same work is enc plus dgst -hmac.
  double tool_mac = best_seconds(
      [&] { tool("openssl", {"dgst", "-sha256", "-hmac", "bench key", "-out", "/dev/null", tool_sealed}); });
  report("AES encrypt 100 MB", enc, tool_enc, "openssl enc");
  report("AES decrypt 100 MB", dec, tool_dec, "openssl enc -d");
  report("AES encrypt 100 MB", enc, tool_enc + tool_mac, "openssl enc + hmac");
  report("AES decrypt 100 MB", dec, tool_dec + tool_mac, "openssl enc -d + hmac");
}

void bench_sqlite(const std::string& folder) {
  std::string path = folder + "/rows.db";
  std::string error;
  auto db = SqliteDatabase::open(path, error);
  if (!db) return;
  std::string create = "CREATE TABLE t(", values;
  std::vector<std::string> names;
  for (int c = 0; c < table_columns; ++c) {
    names.push_back("c" + std::to_string(c));
    // The separator is empty for the last column, which makes the CREATE text close its
    // parenthesis there. Column 4, for example, adds "c4 INTEGER, " to one string and "n * 4, " to
    // the other, and column 9 adds "c9 TEXT)" and "'row ' || n".
    const char* sep = c + 1 < table_columns ? ", " : "";
    create += names.back() + (c % 3 == 0 ? " TEXT" : c % 3 == 1 ? " INTEGER" : " REAL") + (*sep ? sep : ")");
    values += (c % 3 == 0 ? std::string("'row ' || n") : c % 3 == 1 ? "n * " + std::to_string(c) : "n / 7.0") + sep;
  }
  db->exec(create, {});
  // The recursive query counts n from 1 to table_rows, so SQLite makes all rows itself in one
  // statement. Filling the table is not timed.
  std::string fill = "INSERT INTO t WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < " +
                     std::to_string(table_rows) + ") SELECT " + values + " FROM s";
  db->exec("BEGIN", {});
  db->exec(fill, {});
  db->exec("COMMIT", {});
  long long sink = 0;
  double ours = best_seconds([&] {
    sql_exec_result r = db->exec("SELECT * FROM t", {});
    if (!r.dataset) return;
    // The row is read before next() is called, so the loop counts on a dataset that arrives
    // standing on its first row.
    do {
      // The column is looked up by name again for every cell, a million lookups per run, because
      // access by name is what this measures.
      for (const std::string& name : names) sink += static_cast<long long>(r.dataset->value(r.dataset->columnIndex(name)).index());
    } while (r.dataset->next());
  });
  // Our connection is closed before the sqlite3 shell opens the same file.
  db->close();
  // Sending the output to /dev/null still makes the shell step through and format every row.
  double theirs = best_seconds([&] { tool("sqlite3", {"-cmd", ".output /dev/null", path, "SELECT * FROM t"}); });
  report("100k rows x 10 by name", ours, theirs, "sqlite3 shell");
  // Using sink after the loop keeps the compiler from dropping the reads as dead code.
  if (sink == 42) std::puts("");
}

void bench_zip(const std::string& sample, const std::string& folder) {
  std::string archive = folder + "/ours.zip", out = folder + "/ours_out";
  std::filesystem::create_directory(out);
  double zip = best_seconds([&] {
    // The Zipper lives inside the timed lambda, so whatever its destructor does counts towards the
    // time.
    Zipper z(archive);
    z.addFile(sample, "sample.txt");
  });
  double unzip = best_seconds([&] {
    Unzipper u(archive);
    u.extractTo(out);
  });
  std::string tool_archive = folder + "/tool.zip", tool_out = folder + "/tool_out";
  double tool_zip = best_seconds([&] {
    // The zip tool updates an archive that already exists, so the second run must start without
    // the first one's file.
    std::filesystem::remove(tool_archive);
    tool("zip", {"-q", "-j", tool_archive, sample});
  });
  // The -o option overwrites without asking; otherwise the second run would stop to prompt about
  // the file the first one extracted.
  double tool_unzip = best_seconds([&] { tool("unzip", {"-q", "-o", tool_archive, "-d", tool_out}); });
  report("zip 100 MB", zip, tool_zip, "zip");
  report("unzip 100 MB", unzip, tool_unzip, "unzip");
}

}  // namespace

int main(int argc, char** argv) {
  std::string base = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
  std::string pattern = base + "/qv_data_bench_XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern holds the real folder name only after
  // this call.
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 2;
  }
  std::string folder = pattern, sample = folder + "/sample.txt";
  write_sample(sample);
  // Names start at the third argument. With fewer arguments both ends of the range meet, chosen
  // stays empty and wanted() accepts every benchmark.
  std::vector<std::string> chosen(argv + std::min(argc, 2), argv + argc);
  auto wanted = [&](const char* name) {
    return chosen.empty() || std::find(chosen.begin(), chosen.end(), name) != chosen.end();
  };
  if (wanted("sha1")) bench_sha1(sample);
  if (wanted("aes")) bench_aes(sample, folder);
  if (wanted("sqlite")) bench_sqlite(folder);
  if (wanted("zip")) bench_zip(sample, folder);
  // Removes only the folder made by mkdtemp, not the base folder the user named.
  std::filesystem::remove_all(folder);
  return 0;
}
