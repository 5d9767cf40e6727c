/*
 * Fyndel: pick one record from a database through a filterable look-up grid.
 *
 * Texts in and out are zero-terminated GBK (code page 936) byte strings.
 * Both functions may be called from a program with or without Qt; when the
 * host has no QApplication the library makes one for the duration of the
 * call and destroys it before returning. Call from the thread that owns the
 * host's QApplication, if it has one (from another thread ShowQF returns
 * NULL without showing anything). No exception leaves either function.
 * Whatever a call changes in the process (the application object, the C
 * locale, environment variables) is put back before it returns.
 */
#ifndef FYNDEL_H
#define FYNDEL_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define FYNDEL_API __attribute__((visibility("default")))
#else
#define FYNDEL_API
#endif

/*
 * Shows `sql`'s rows from the database named by `connectionString` in a modal
 * dialog titled `caption` (cut to 200 characters), lets the user filter them
 * by a typed text (matched as a plain string, without regard to case, against
 * the text and date columns as the grid shows them; dates read "yyyy-MM-dd",
 * times "HH:mm:ss") and returns the chosen row's value of the column
 * `returnField`, as the grid shows it.
 *
 * The dialog appears at once and reads the rows in the background; while it
 * waits the user may cancel (the call then returns NULL, as for Esc).
 *
 * `sql` must be exactly one statement (a trailing ';' is allowed); a text of
 * several statements is refused with a message and nothing is run. The
 * connection is read-only (SQLite opened read-only and query-only,
 * PostgreSQL in a read-only transaction), so a look-up never writes.
 *
 * connectionString: "Key=Value;..." pairs, keys without regard to case.
 *   - SQLite file: no Provider, a Provider naming SQLite, or one of the
 *     desktop-file OLE DB providers; "Data Source" names the file, which
 *     must exist.
 *   - PostgreSQL (QPSQL driver): a Provider naming PostgreSQL (or PGNP);
 *     "Data Source"/"Server"/"Host" (optionally "host:port"), "Port",
 *     "Initial Catalog"/"Database"/"Location", "User ID"/"UID",
 *     "Password"/"PWD", "Connect Timeout" (seconds; 5 when absent or 0, so
 *     that a server that never answers cannot hold the caller).
 *
 * The result is GBK. A value holding characters GBK cannot represent (emoji,
 * Korean, many accented Latin letters) is never returned with them
 * replaced: "返回" on it tells the user so and the dialog stays open.
 *
 * Returns:
 *   - the chosen value as text ("返回" or a double-click on a row);
 *   - an empty text when `connectionString` or `sql` is blank (no window is
 *     shown) or when the user leaves with "退出";
 *   - NULL when the user closes the window otherwise (close box, Esc, or
 *     "取消" while the rows are read), when "返回" is pressed on an empty
 *     list, or when the call fails.
 *
 * Every non-NULL result is a new block allocated with malloc(); the caller
 * owns it and releases it with free(). free(NULL) is harmless, so a caller
 * may free whatever it gets back.
 *
 * For the library's own tests only: FYNDEL_TEST_SCRIPT may name a file of
 * user steps played into the dialog, FYNDEL_TEST_TRACE a file the dialog's
 * visible state is appended to. Neither changes what the dialog does.
 */
FYNDEL_API char *ShowQF(const char *caption, const char *connectionString, const char *sql,
                        const char *returnField);

/* Returns the constant text "OK" (not to be freed): the library loads. */
FYNDEL_API const char *TestDllFunc(void);

#ifdef __cplusplus
}
#endif

#endif /* FYNDEL_H */
