# tst_devkeys runs the developer key tool from the build folder.
if(TARGET tst_devkeys AND TARGET zembrio-devkeys)
    add_dependencies(tst_devkeys zembrio-devkeys)
endif()
