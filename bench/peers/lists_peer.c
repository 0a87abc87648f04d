/* The lists benchmark's peer: the least a GTK 3 program does for what our
 * lists do on a click. A tree of two classes on the left; a click on the
 * first fills a GtkListStore with the rows read at start and sets it on the
 * list (the second sets an empty one); a click on a list row loads the page
 * file of that row into a WebKitWebView; a click on a column header sorts
 * the store by it.
 *
 * Arguments: ROWS PAGE_A PAGE_B GEOMETRY. ROWS is UTF-8 text: the class
 * names, then the column captions, then one row per line, fields separated
 * by tabs. The first class is shown at start. Even rows load PAGE_A, odd ones PAGE_B. Once the full list has
 * been drawn, the window-relative centres of the two classes, of the first
 * two rows and of the first text column's header, and the page view's top
 * left corner, go to GEOMETRY, one
 * "name x y" per line. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <stdio.h>
#include <string.h>

enum { kTextColumns = 3 };

static GPtrArray* rows;        /* of gchar** (kTextColumns fields) */
static GdkPixbuf* icon;
static GtkWidget* window;
static GtkWidget* classes;
static GtkWidget* list;
static GtkWidget* page;
static const char* pages[2];
static const char* geometryPath;
static gboolean geometryWritten;
static GtkListStore* stores[2]; /* each class's, made at its first click */
static gboolean blank;          /* no class shown before the first press on the tree */
static gboolean pressed;

static void Centre(GtkWidget* widget, int x, int y, int* wx, int* wy)
{
    gtk_widget_translate_coordinates(widget, window, x, y, wx, wy);
}

static void WriteRowCentre(FILE* f, const char* name, GtkWidget* view, int row)
{
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle cell;
    gtk_tree_view_get_cell_area((GtkTreeView*)view, path, gtk_tree_view_get_column((GtkTreeView*)view, 1 < gtk_tree_view_get_n_columns((GtkTreeView*)view) ? 1 : 0), &cell);
    gtk_tree_path_free(path);
    int bx = 0, by = 0, wx = 0, wy = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords((GtkTreeView*)view, cell.x + 10, cell.y + cell.height / 2, &bx, &by);
    Centre(view, bx, by, &wx, &wy);
    fprintf(f, "%s %d %d\n", name, wx, wy);
}

static gboolean WriteGeometry(gpointer unused)
{
    (void)unused;
    FILE* f = fopen(geometryPath, "w");
    if (!f)
        return G_SOURCE_REMOVE;
    WriteRowCentre(f, "class0", classes, 0);
    WriteRowCentre(f, "class1", classes, 1);
    WriteRowCentre(f, "row0", list, 0);
    WriteRowCentre(f, "row1", list, 1);
    GtkWidget* header = gtk_tree_view_column_get_button(gtk_tree_view_get_column((GtkTreeView*)list, 1));
    GtkAllocation a;
    gtk_widget_get_allocation(header, &a);
    int wx = 0, wy = 0;
    Centre(header, 10, a.height / 2, &wx, &wy);
    fprintf(f, "header %d %d\n", wx, wy);
    Centre(page, 0, 0, &wx, &wy);
    fprintf(f, "page %d %d\n", wx, wy);
    fclose(f);
    return G_SOURCE_REMOVE;
}

static gboolean ListDrawn(GtkWidget* widget, cairo_t* cr, gpointer unused)
{
    (void)widget;
    (void)cr;
    (void)unused;
    GtkTreeModel* model = gtk_tree_view_get_model((GtkTreeView*)list);
    if (!geometryWritten && model && gtk_tree_model_iter_n_children(model, NULL) > 1) {
        geometryWritten = TRUE;
        g_idle_add(WriteGeometry, NULL);
    }
    return FALSE;
}

/* The selected row's index, -1 when none. */
static int SelectedIndex(GtkTreeSelection* selection)
{
    GtkTreeModel* model = NULL;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(selection, &model, &iter))
        return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    const int index = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return index;
}

static gint CompareText(GtkTreeModel* model, GtkTreeIter* a, GtkTreeIter* b, gpointer column)
{
    gchar* ta = NULL;
    gchar* tb = NULL;
    gtk_tree_model_get(model, a, GPOINTER_TO_INT(column), &ta, -1);
    gtk_tree_model_get(model, b, GPOINTER_TO_INT(column), &tb, -1);
    const gint order = strcmp(ta ? ta : "", tb ? tb : "");
    g_free(ta);
    g_free(tb);
    return order;
}

static void ClassChanged(GtkTreeSelection* selection, gpointer unused)
{
    (void)unused;
    if (blank && !pressed) {
        /* The tree selects a row by itself when it takes the focus. */
        gtk_tree_selection_unselect_all(selection);
        return;
    }
    const int index = SelectedIndex(selection);
    if (index < 0 || index > 1)
        return;
    GtkListStore* store = stores[index];
    if (!store) {
        store = gtk_list_store_new(1 + kTextColumns, GDK_TYPE_PIXBUF, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
        for (int c = 0; c < kTextColumns; ++c)
            gtk_tree_sortable_set_sort_func((GtkTreeSortable*)store, 1 + c, CompareText, GINT_TO_POINTER(1 + c), NULL);
        if (index == 0) {
            for (guint i = 0; i < rows->len; ++i) {
                gchar** fields = g_ptr_array_index(rows, i);
                gtk_list_store_insert_with_values(store, NULL, -1, 0, icon, 1, fields[0], 2, fields[1], 3, fields[2], -1);
            }
        }
        stores[index] = store;
    }
    gtk_tree_view_set_model((GtkTreeView*)list, (GtkTreeModel*)store);
}

static void RowChanged(GtkTreeSelection* selection, gpointer unused)
{
    (void)unused;
    const int index = SelectedIndex(selection);
    if (index < 0)
        return;
    gchar* uri = g_filename_to_uri(pages[index % 2], NULL, NULL);
    webkit_web_view_load_uri((WebKitWebView*)page, uri ? uri : "about:blank");
    g_free(uri);
}

static gboolean ClassPressed(GtkWidget* widget, GdkEvent* event, gpointer unused)
{
    (void)widget;
    (void)event;
    (void)unused;
    pressed = TRUE;
    return FALSE;
}

static gboolean ReadRows(const char* file, gchar*** names, gchar*** captions)
{
    gchar* text = NULL;
    if (!g_file_get_contents(file, &text, NULL, NULL))
        return FALSE;
    gchar** lines = g_strsplit(text, "\n", -1);
    g_free(text);
    rows = g_ptr_array_new();
    for (int i = 0; lines[i]; ++i) {
        if (!*lines[i])
            continue;
        gchar** fields = g_strsplit(lines[i], "\t", -1);
        if (i == 0)
            *names = fields;
        else if (i == 1)
            *captions = fields;
        else if (g_strv_length(fields) >= kTextColumns)
            g_ptr_array_add(rows, fields);
        else
            g_strfreev(fields);
    }
    g_strfreev(lines);
    return *names && *captions && g_strv_length(*names) >= 2 && g_strv_length(*captions) >= kTextColumns;
}

int main(int argc, char** argv)
{
    /* No fading scrollbars or transitions: the screen settles when the
     * work is done, as ours does. */
    g_setenv("GTK_OVERLAY_SCROLLING", "0", TRUE);
    gtk_init(&argc, &argv);
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, NULL);
    gchar** names = NULL;
    gchar** captions = NULL;
    if (argc < 5 || !ReadRows(argv[1], &names, &captions))
        return 2;
    blank = argc > 5 && strcmp(argv[5], "blank") == 0;
    pages[0] = argv[2];
    pages[1] = argv[3];
    geometryPath = argv[4];
    icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 16, 16);
    gdk_pixbuf_fill(icon, 0x3060a0ff);

    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title((GtkWindow*)window, "Tavrin lists peer");
    GdkRectangle area = {0, 0, 1024, 768};
    GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
    if (!monitor)
        monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
    if (monitor)
        gdk_monitor_get_workarea(monitor, &area);
    gtk_window_move((GtkWindow*)window, area.x, area.y);
    gtk_window_set_default_size((GtkWindow*)window, area.width, area.height);

    GtkTreeStore* tree = gtk_tree_store_new(1, G_TYPE_STRING);
    for (int i = 0; i < 2; ++i)
        gtk_tree_store_insert_with_values(tree, NULL, NULL, -1, 0, names[i], -1);
    classes = gtk_tree_view_new_with_model((GtkTreeModel*)tree);
    gtk_tree_view_set_headers_visible((GtkTreeView*)classes, FALSE);
    gtk_tree_view_append_column((GtkTreeView*)classes,
                                gtk_tree_view_column_new_with_attributes("", gtk_cell_renderer_text_new(), "text", 0, NULL));
    g_signal_connect(gtk_tree_view_get_selection((GtkTreeView*)classes), "changed", G_CALLBACK(ClassChanged), NULL);
    g_signal_connect(classes, "button-press-event", G_CALLBACK(ClassPressed), NULL);

    list = gtk_tree_view_new();
    GtkTreeViewColumn* image = gtk_tree_view_column_new_with_attributes("", gtk_cell_renderer_pixbuf_new(), "pixbuf", 0, NULL);
    gtk_tree_view_append_column((GtkTreeView*)list, image);
    for (int c = 0; c < kTextColumns; ++c) {
        GtkTreeViewColumn* column =
            gtk_tree_view_column_new_with_attributes(captions[c], gtk_cell_renderer_text_new(), "text", 1 + c, NULL);
        gtk_tree_view_column_set_resizable(column, TRUE);
        gtk_tree_view_column_set_fixed_width(column, c == 0 ? 300 : 150);
        gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
        gtk_tree_view_column_set_sort_column_id(column, 1 + c);
        gtk_tree_view_append_column((GtkTreeView*)list, column);
    }
    /* Rows of one height: the toolkit's fast mode for long lists. */
    gtk_tree_view_set_fixed_height_mode((GtkTreeView*)list, TRUE);
    g_signal_connect(gtk_tree_view_get_selection((GtkTreeView*)list), "changed", G_CALLBACK(RowChanged), NULL);
    g_signal_connect_after(list, "draw", G_CALLBACK(ListDrawn), NULL);
    GtkWidget* scrolled = gtk_scrolled_window_new(NULL, NULL);
    gtk_container_add((GtkContainer*)scrolled, list);

    page = webkit_web_view_new();
    GtkWidget* right = gtk_paned_new(GTK_ORIENTATION_VERTICAL);
    gtk_paned_pack1((GtkPaned*)right, scrolled, TRUE, FALSE);
    gtk_paned_pack2((GtkPaned*)right, page, TRUE, FALSE);
    gtk_paned_set_position((GtkPaned*)right, area.height * 2 / 5);
    GtkWidget* left = gtk_scrolled_window_new(NULL, NULL);
    gtk_container_add((GtkContainer*)left, classes);
    GtkWidget* panes = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_paned_pack1((GtkPaned*)panes, left, FALSE, FALSE);
    gtk_paned_pack2((GtkPaned*)panes, right, TRUE, FALSE);
    gtk_paned_set_position((GtkPaned*)panes, 200);
    gtk_container_add((GtkContainer*)window, panes);
    webkit_web_view_load_uri((WebKitWebView*)page, "about:blank");
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    if (!blank) {
        GtkTreePath* first = gtk_tree_path_new_first();
        gtk_tree_selection_select_path(gtk_tree_view_get_selection((GtkTreeView*)classes), first);
        gtk_tree_path_free(first);
    }
    gtk_main();
    return 0;
}
