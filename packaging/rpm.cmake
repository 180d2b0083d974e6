# What `cpack -G RPM` needs beyond the settings the .deb shares: the RPM
# carries the same files as the .deb, with its own metadata.

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
# RPM summaries start with a capital, Debian synopses do not.
set(CPACK_RPM_PACKAGE_SUMMARY "Generative art: a swinging brush reveals a colour field")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_VENDOR "ombrelquazit maintainers")
# The desktop entry starts the program by name from the system's PATH, so the
# package installs under /usr only.
set(CPACK_PACKAGE_RELOCATABLE OFF)
# rpmbuild reads the packager from its macro, which CPack has no setting for;
# and without this it adds /usr/lib/.build-id links the .deb does not have.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${CPACK_PACKAGE_CONTACT}
%define _build_id_links none")
# These folders belong to the system's own packages (CPack already leaves
# out /usr, /usr/bin, /usr/share and /usr/share/doc). The icon theme's size
# folders stay the package's too, as the package does not require the theme.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/applications /usr/share/icons /usr/share/man /usr/share/man/man6 /usr/share/metainfo)
# The licence terms are marked as such, so that `rpm -qL` lists them.
set(CPACK_RPM_USER_FILELIST "%license /usr/share/doc/ombrelquazit/copyright")
# rpmbuild's own scan of the program (AutoReq, on by default) declares every
# shared library it links, by soname, as dpkg-shlibdeps does for the .deb.
