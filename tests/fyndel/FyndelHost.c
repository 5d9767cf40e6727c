/*
 * A plain C program that uses the look-up library the way an outside program
 * does: loads it with dlopen, finds the two exports by name and calls them.
 * The dialog is driven by the library's test script hook (FYNDEL_TEST_SCRIPT)
 * and observed through its trace (FYNDEL_TEST_TRACE).
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <locale.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef char *(*ShowQFFn)(const char *, const char *, const char *, const char *);
typedef const char *(*TestDllFuncFn)(void);

static ShowQFFn showQF;
static int failures;
static char dir[256];
static char scriptPath[300];
static char tracePath[300];
static char connection[400];
static char trace[16384];
extern char **environ;

#define CHECK(cond, what)                                                                  \
    do {                                                                                   \
        if (!(cond)) {                                                                     \
            ++failures;                                                                    \
            fprintf(stderr, "FAILED %s:%d %s: %s\n", __FILE__, __LINE__, currentCase, what); \
        }                                                                                  \
    } while (0)

static const char *currentCase = "";

/* GBK bytes of the texts the caller passes and gets back. */
#define GBK_CAPTION "\xbf\xec\xcb\xd9\xb2\xe9\xd5\xd2\xbf\xcd\xbb\xa7" /* 快速查找客户 */
#define GBK_ZHANGSAN "\xd5\xc5\xc8\xfd"                                 /* 张三 */

static void makeFixture(void)
{
    char path[300];
    sqlite3 *db = NULL;
    snprintf(path, sizeof path, "%s/lookup.db", dir);
    if (sqlite3_open(path, &db) != SQLITE_OK) {
        fprintf(stderr, "cannot create the fixture\n");
        exit(2);
    }
    const char *sql =
        "CREATE TABLE Customer(vhrCode TEXT, vhrName TEXT, intAge INTEGER);"
        "INSERT INTO Customer VALUES('A12','张三',30),('B07','李四',41),('C03','O''Brien',25),"
        "('D44','张伟',52),('E05','50% off',60);"
        "CREATE TABLE Odd(vhrCode TEXT);"
        "INSERT INTO Odd VALUES('X😀한국ñ€'),('€5');";
    if (sqlite3_exec(db, sql, NULL, NULL, NULL) != SQLITE_OK) {
        fprintf(stderr, "cannot fill the fixture: %s\n", sqlite3_errmsg(db));
        exit(2);
    }
    sqlite3_close(db);
    snprintf(connection, sizeof connection, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%s;Persist Security Info=False", path);
}

static void readTrace(void)
{
    FILE *f = fopen(tracePath, "rb");
    size_t n = 0;
    trace[0] = '\0';
    if (!f)
        return;
    n = fread(trace, 1, sizeof trace - 1, f);
    trace[n] = '\0';
    fclose(f);
}

static int customerCount(void)
{
    char path[300];
    sqlite3 *db = NULL;
    sqlite3_stmt *st = NULL;
    int n = -1;
    snprintf(path, sizeof path, "%s/lookup.db", dir);
    if (sqlite3_open(path, &db) == SQLITE_OK
        && sqlite3_prepare_v2(db, "SELECT count(*) FROM Customer", -1, &st, NULL) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

static int compareText(const void *a, const void *b)
{
    return strcmp(*(char *const *)a, *(char *const *)b);
}

/* The process's environment as one text, in a fixed order. */
static char *environment(void)
{
    size_t count = 0, length = 1, i;
    char **sorted;
    char *text;
    while (environ[count])
        length += strlen(environ[count++]) + 1;
    sorted = malloc((count + 1) * sizeof *sorted);
    memcpy(sorted, environ, count * sizeof *sorted);
    qsort(sorted, count, sizeof *sorted, compareText);
    text = malloc(length);
    text[0] = '\0';
    for (i = 0; i < count; ++i) {
        strcat(text, sorted[i]);
        strcat(text, "\n");
    }
    free(sorted);
    return text;
}

/* Writes `script`, calls ShowQF and reads the trace back. Every call must
 * leave the host's locale and environment as they were. */
static char *lookUp(const char *name, const char *script, const char *caption, const char *conn, const char *sql,
                    const char *field)
{
    FILE *f = fopen(scriptPath, "wb");
    char *result;
    currentCase = name;
    fputs(script, f);
    fclose(f);
    unlink(tracePath);
    {
        char *envBefore = environment();
        char *envAfter;
        char localeBefore[512], number[32];
        snprintf(localeBefore, sizeof localeBefore, "%s", setlocale(LC_ALL, NULL));
        result = showQF(caption, conn, sql, field);
        CHECK(strcmp(setlocale(LC_ALL, NULL), localeBefore) == 0, "the host's locale is kept");
        snprintf(number, sizeof number, "%.2f", 1.5);
        CHECK(strcmp(number, "1.50") == 0, "the host's numbers keep their point");
        envAfter = environment();
        CHECK(strcmp(envBefore, envAfter) == 0, "the host's environment is kept");
        free(envBefore);
        free(envAfter);
    }
    readTrace();
    return result;
}

static int has(const char *needle)
{
    return strstr(trace, needle) != NULL;
}

static const char *kSql = "SELECT vhrCode, vhrName, intAge FROM Customer ORDER BY vhrCode";

int main(int argc, char **argv)
{
    void *lib;
    TestDllFuncFn testDllFunc;
    char *r;

    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs("usage: fyndel_host\nLoads libfyndel.so as a foreign program does and checks its two exports.\n", stdout);
        return 0;
    }
    if (argc > 1) {
        fprintf(stderr, "fyndel_host: unknown argument %s\n", argv[1]);
        return 2;
    }

    snprintf(dir, sizeof dir, "/tmp/fyndel-host-XXXXXX");
    if (!mkdtemp(dir)) {
        perror("mkdtemp");
        return 2;
    }
    snprintf(scriptPath, sizeof scriptPath, "%s/script.txt", dir);
    snprintf(tracePath, sizeof tracePath, "%s/trace.txt", dir);
    setenv("FYNDEL_TEST_SCRIPT", scriptPath, 1);
    setenv("FYNDEL_TEST_TRACE", tracePath, 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    /* A widget application takes the C locale from the environment; the host
     * stays in "C" and must find itself there after every call. */
    setenv("LC_ALL", "C.UTF-8", 1);
    makeFixture();

    lib = dlopen(FYNDEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }
    testDllFunc = (TestDllFuncFn)dlsym(lib, "TestDllFunc");
    showQF = (ShowQFFn)dlsym(lib, "ShowQF");
    currentCase = "Exports";
    CHECK(testDllFunc && showQF, "both exports are found by name");
    if (!testDllFunc || !showQF)
        return 1;
    CHECK(dlsym(lib, "_ZN7quellix8GbkCodec6encodeERK7QString") == NULL, "internal symbols stay hidden");
    CHECK(strcmp(testDllFunc(), "OK") == 0, "TestDllFunc answers OK");

    /* A blank connection string or query: the empty text, and no window. */
    r = lookUp("BlankConnectionString", "dump\nclick sbtnOK\n", GBK_CAPTION, "   ", kSql, "vhrCode");
    CHECK(r && r[0] == '\0', "blank connection string gives the empty text");
    CHECK(trace[0] == '\0', "blank connection string shows no window");
    free(r);
    r = lookUp("BlankQuery", "dump\n", GBK_CAPTION, connection, " \t ", "vhrCode");
    CHECK(r && r[0] == '\0', "blank query gives the empty text");
    CHECK(trace[0] == '\0', "blank query shows no window");
    free(r);

    /* Filter on a Chinese text, return the first visible row's field. */
    r = lookUp("FilterAndChoose", "type 张\nkey Return\ndump\nclick sbtnOK\n", GBK_CAPTION, connection, kSql,
               "vhrCode");
    CHECK(has("shown\t快速查找客户\n"), "the caller's caption titles the window");
    CHECK(has("state\t快速查找客户\t共有记录数：5 条\t当前记录数：2 条\t2\t张\tDBEh_Where\n"),
          "the filter leaves the two matching rows");
    CHECK(r && strcmp(r, "A12") == 0, "the chosen row's field comes back");
    free(r);

    /* The returned text is GBK. */
    r = lookUp("ReturnsGbk", "type 张三\nkey Return\nclick sbtnOK\n", GBK_CAPTION, connection, kSql, "vhrName");
    CHECK(r && strcmp(r, GBK_ZHANGSAN) == 0, "a Chinese value comes back in GBK");
    free(r);

    /* Quotes, '%' and case are plain text to the filter. */
    r = lookUp("QuoteInFilter", "type o'b\nkey Return\ndump\nclick sbtnOK\n", GBK_CAPTION, connection, kSql,
               "vhrCode");
    CHECK(has("\t当前记录数：1 条\t1\to'b\t"), "a quote in the filter matches the one row");
    CHECK(r && strcmp(r, "C03") == 0, "the quoted row is chosen");
    free(r);
    r = lookUp("PercentInFilter", "type 50%\nkey Return\ndump\nclick sbtnOK\n", GBK_CAPTION, connection, kSql,
               "vhrCode");
    CHECK(has("\t当前记录数：1 条\t1\t50%\t"), "'%' is no wildcard");
    CHECK(r && strcmp(r, "E05") == 0, "the row with '%' is chosen");
    free(r);

    /* Nothing matches: panel 1 shows 0, panel 0 keeps the total; "返回" on
     * the empty list gives no text. */
    r = lookUp("NoMatch", "type zzz\nclick sbtnFind\ndump\nclick sbtnOK\n", GBK_CAPTION, connection, kSql,
               "vhrCode");
    CHECK(has("\t共有记录数：5 条\t当前记录数：0 条\t0\t"), "no match shows 0 of 5");
    CHECK(r == NULL, "\"返回\" on an empty list gives NULL");
    free(r);

    /* Clearing the filter and pressing "查询" shows all rows again. */
    r = lookUp("ClearFilter", "type 张\nkey Return\nkey Ctrl+A\nkey Backspace\nclick sbtnFind\ndump\nclick sbtnExit\n",
               GBK_CAPTION, connection, kSql, "vhrCode");
    CHECK(has("\t共有记录数：5 条\t当前记录数：5 条\t5\t\t"), "all rows are back");
    CHECK(r && r[0] == '\0', "\"退出\" gives the empty text");
    free(r);

    /* Leaving through the close box gives no text. */
    r = lookUp("CloseBox", "close\n", GBK_CAPTION, connection, kSql, "vhrCode");
    CHECK(has("shown\t"), "the window was shown");
    CHECK(r == NULL, "the close box gives NULL");
    free(r);

    /* A double-click on a row acts as "返回". */
    r = lookUp("DoubleClick", "dblclick 1\n", GBK_CAPTION, connection, kSql, "vhrCode");
    CHECK(r && strcmp(r, "B07") == 0, "the double-clicked row is chosen");
    free(r);

    /* A return field the list does not have: the message, and the dialog
     * stays open until the user leaves. */
    r = lookUp("UnknownReturnField", "click sbtnOK\ndump\nclick ok\ndump\nclick sbtnExit\n", GBK_CAPTION, connection,
               kSql, "vhrNope");
    CHECK(has("message\t找不到字段：vhrNope\n"), "the missing field is named");
    CHECK(has("state\t快速查找客户\t共有记录数：5 条"), "the dialog stays open after the message");
    CHECK(r && r[0] == '\0', "leaving with \"退出\" afterwards gives the empty text");
    free(r);

    /* A query that fails: its message, then an empty list. */
    r = lookUp("BadQuery", "dump\nclick ok\ndump\nclick sbtnExit\n", GBK_CAPTION, connection,
               "SELECT * FROM NoSuchTable", "vhrCode");
    CHECK(has("message\tno such table: NoSuchTable\n"), "the data layer's message is shown");
    CHECK(has("\t共有记录数：0 条\t当前记录数：0 条\t0\t"), "the list is empty after the failure");
    CHECK(r && r[0] == '\0', "\"退出\" after a failure gives the empty text");
    free(r);

    /* A database file that does not exist is not created. */
    {
        char missing[400], missingFile[320];
        snprintf(missingFile, sizeof missingFile, "%s/missing.db", dir);
        snprintf(missing, sizeof missing, "Data Source=%s", missingFile);
        r = lookUp("MissingFile", "dump\nclick ok\nclose\n", GBK_CAPTION, missing, kSql, "vhrCode");
        CHECK(has("message\t数据库文件不存在："), "a missing file is reported");
        CHECK(access(missingFile, F_OK) != 0, "no empty database is left behind");
        CHECK(r == NULL, "closing afterwards gives NULL");
        free(r);
    }

    /* An unknown provider is reported, not guessed at. */
    r = lookUp("UnknownProvider", "dump\nclick ok\nclick sbtnExit\n", GBK_CAPTION, "Provider=SQLOLEDB;Data Source=x",
               kSql, "vhrCode");
    CHECK(has("message\t不支持的数据提供程序：SQLOLEDB\n"), "the provider is named in the message");
    free(r);

    /* A caption of megabytes reaches the window title cut short. */
    {
        size_t size = 20u * 1024u * 1024u;
        char *caption = malloc(size + 1);
        memset(caption, 'A', size);
        caption[size] = '\0';
        r = lookUp("LongCaption", "dump\nclick sbtnExit\n", caption, connection, kSql, "vhrCode");
        CHECK(has("shown\tAAAA"), "the caption starts the title");
        CHECK(strlen(trace) < 2000, "the title is cut");
        CHECK(r && r[0] == '\0', "\"退出\" still gives the empty text");
        free(r);
        free(caption);
    }

    /* Several statements are refused and none runs; a lone statement that
     * writes fails on the read-only connection. */
    r = lookUp("SeveralStatements", "dump\nclick ok\nclick sbtnExit\n", GBK_CAPTION, connection,
               "SELECT vhrCode FROM Customer; DELETE FROM Customer", "vhrCode");
    CHECK(has("message\t查询只能是一条语句，不能用“;”连接多条语句\n"), "the refusal is shown");
    CHECK(customerCount() == 5, "no row was deleted");
    free(r);
    r = lookUp("WritingStatement", "dump\nclick ok\nclick sbtnExit\n", GBK_CAPTION, connection,
               "DELETE FROM Customer RETURNING vhrCode", "vhrCode");
    CHECK(has("message\t"), "the failure is shown");
    CHECK(customerCount() == 5, "no row was deleted");
    free(r);

    /* A value GBK cannot carry is reported, not returned with '?' in it. */
    r = lookUp("NoGbkForm", "click sbtnOK\ndump\nclick ok\ntype 5\nkey Return\nclick sbtnOK\n", GBK_CAPTION,
               connection, "SELECT vhrCode FROM Odd ORDER BY rowid", "vhrCode");
    CHECK(has("message\t“vhrCode”的值含有 GBK 编码无法表示的字符，不能返回\n"), "the user is told");
    CHECK(r && strcmp(r, "\x80" "5") == 0, "a value GBK carries comes back after");
    free(r);

    /* The window is up while the rows are read, and the wait can be
     * cancelled: a statement that never ends gives NULL. */
    r = lookUp("CancelTheWait", "early dump\nearly click sbtnCancel\n", GBK_CAPTION, connection,
               "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT max(x) AS n FROM c", "n");
    CHECK(has("loading\t快速查找客户\t1\n"), "the wait is shown under the caption");
    CHECK(r == NULL, "a cancelled wait gives NULL");
    free(r);

    currentCase = "Unload";
    CHECK(dlclose(lib) == 0, "the library unloads");

    if (failures == 0) {
        char cmd[300];
        snprintf(cmd, sizeof cmd, "rm -rf '%s'", dir);
        if (system(cmd) != 0)
            fprintf(stderr, "could not remove %s\n", dir);
        printf("fyndel host: all checks passed\n");
    } else {
        fprintf(stderr, "fyndel host: %d check(s) failed; files kept in %s\n", failures, dir);
    }
    return failures == 0 ? 0 : 1;
}
