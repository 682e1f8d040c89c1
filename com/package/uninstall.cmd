@echo off
rem Removes what install.cmd registered:
rem   uninstall.cmd          the registration for all users (run it as administrator)
rem   uninstall.cmd /user    the current user's registration
rem The other one, if there is one, stays.
call "%~dp0install.cmd" /u %*
exit /b %errorlevel%
