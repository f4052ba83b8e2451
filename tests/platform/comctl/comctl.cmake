quilla_test(test_comctl_treeview SOURCES TreeViewTest.cpp LIBS quilla_comctl)
quilla_test(test_comctl_listview SOURCES ListViewTest.cpp HeaderTest.cpp LIBS quilla_comctl)
quilla_test(test_comctl_tooltips SOURCES ToolTipsTest.cpp LIBS quilla_comctl)
